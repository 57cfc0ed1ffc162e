#include "dsp/TruePeakMeter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace
{
std::vector<float> sine (double frequency, double rate, double phaseDegrees, float amplitude, int samples)
{
    std::vector<float> signal ((size_t) samples);
    for (int i = 0; i < samples; ++i)
        signal[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate
                                                           + juce::degreesToRadians (phaseDegrees));
    return signal;
}

float decibels (float gain)
{
    return 20.0f * std::log10 (gain);
}
}

// Sines whose samples miss their crests, so the sample peak reads low: the
// meter finds the crest within the tolerance of an oversampling meter
// (+0.2/-0.4 dB), at each rate's oversampling.
TEST (TruePeakMeter, FindsTheCrestsBetweenSamples)
{
    const struct
    {
        double frequency, rate, phaseDegrees;
    } cases[] = {
        { 12000, 48000, 45 },   // a quarter of the rate: the samples sit 3 dB down
        { 12000, 48000, 0 },
        { 8000, 48000, 30 },
        { 1000, 44100, 10 },
        { 3000, 44100, 17 },
        { 5000, 44100, 41 },
        { 11025, 44100, 45 },
        { 15000, 44100, 60 },
        { 17000, 44100, 80 },  // the filter is flat to about 0.4 of the rate; above, it over-reads a little
        { 24000, 96000, 45 },
        { 30000, 96000, 12 },
        { 44100, 176400, 45 }, // no oversampling from here: the sample peak
    };
    for (const auto& c : cases)
    {
        const auto signal = sine (c.frequency, c.rate, c.phaseDegrees, 0.5f, (int) c.rate / 10);
        const auto measured = decibels (truePeakOf (signal.data(), (int) signal.size(), c.rate));
        const auto expected = c.rate >= 176400 ? decibels (*std::max_element (signal.begin(), signal.end())) : decibels (0.5f);
        EXPECT_LE (measured, expected + 0.2f) << c.frequency << " Hz at " << c.rate;
        EXPECT_GE (measured, expected - 0.4f) << c.frequency << " Hz at " << c.rate;
    }
}

TEST (TruePeakMeter, BlocksOfAnySizeAndTheLastSamplesCount)
{
    // One full-scale spike at the very end: its ringing, reached only by
    // flushing the filter, is part of the peak.
    std::vector<float> signal (1000, 0.0f);
    signal.back() = 1.0f;
    const auto whole = truePeakOf (signal.data(), (int) signal.size(), 48000.0);
    EXPECT_GE (whole, 1.0f);

    TruePeakMeter meter (48000.0);
    for (size_t start = 0; start < signal.size(); start += 7)
        meter.process (signal.data() + start, (int) std::min<size_t> (7, signal.size() - start));
    EXPECT_EQ (meter.peak(), whole);
    EXPECT_EQ (truePeakOf (signal.data(), 0, 48000.0), 0.0f);
}
