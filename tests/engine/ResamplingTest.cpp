#include "engine/chain/Resampling.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

std::vector<float> tones (const std::vector<double>& frequencies, double rate, int frames)
{
    std::vector<float> samples ((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        double sum = 0.0;
        for (const auto frequency : frequencies)
            sum += 0.4 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
        samples[(size_t) i] = (float) sum;
    }
    return samples;
}

std::vector<float> resampled (const std::vector<float>& input, double from, double to)
{
    std::vector<float> output ((size_t) std::ceil (input.size() * to / from));
    const float* in[] = { input.data() };
    float* out[] = { output.data() };
    EXPECT_TRUE (resampleChannels (in, (int) input.size(), from, out, (int) output.size(), to, 1, [] (float) { return true; }));
    return output;
}

// The amplitude of `frequency` over a tenth of a second from the middle: a
// whole number of its cycles, so nothing else leaks into the measure.
double amplitudeAt (const std::vector<float>& samples, double rate, double frequency)
{
    const auto frames = (int) (rate / 10.0);
    const auto start = (int) samples.size() / 2 - frames / 2;
    std::complex<double> sum;
    for (int i = 0; i < frames; ++i)
        sum += (double) samples[(size_t) (start + i)] * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * i / rate);
    return 2.0 * std::abs (sum) / frames;
}

double decibels (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-30)); }
}

// Between any two of the usual rates: a tone the lower rate cannot hold
// leaves no alias, a tone it can hold leaves no image, both far below the
// music; and the passband is flat to 20 kHz.
TEST (Resampling, NoAliasNoImageAndAFlatPassbandBetweenTheUsualRates)
{
    for (const auto from : rates)
        for (const auto to : rates)
        {
            if (from == to)
                continue;
            const auto lower = std::min (from, to);
            // Above the lower rate's Nyquist when going down (it must go), below it when going up.
            const auto probe = from > to ? std::round ((lower / 2.0 + from / 2.0) / 20.0) * 10.0 : 15000.0;
            const auto mirror = from > to ? to - probe : from - probe;
            const auto input = tones ({ 1000.0, probe }, from, (int) (from / 2.0));
            const auto output = resampled (input, from, to);

            const auto music = amplitudeAt (output, to, 1000.0);
            EXPECT_LT (decibels (amplitudeAt (output, to, mirror) / music), -120.0) << from << " -> " << to << ", " << probe << " Hz";
            EXPECT_NEAR (decibels (music / 0.4), 0.0, 0.01) << from << " -> " << to;
        }

    for (const auto frequency : { 20.0, 10000.0, 20000.0 })
        for (const auto to : rates)
        {
            const auto output = resampled (tones ({ frequency }, 96000.0, 48000), 96000.0, to);
            EXPECT_NEAR (decibels (amplitudeAt (output, to, frequency) / 0.4), 0.0, 0.01) << frequency << " Hz at " << to;
        }
}

TEST (Resampling, AClickKeepsItsMoment)
{
    std::vector<float> click (96000, 0.0f);
    click[30000] = 1.0f;
    const auto output = resampled (click, 96000.0, 48000.0);
    const auto loudest = std::max_element (output.begin(), output.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ (loudest - output.begin(), 15000);
    EXPECT_EQ (output.size(), 48000u);
}

TEST (Resampling, StopsWhenAskedAndFillsWhatTheInputCannot)
{
    const auto input = tones ({ 1000.0 }, 44100.0, 44100 * 4);
    std::vector<float> output (48000 * 4);
    const float* in[] = { input.data() };
    float* out[] = { output.data() };
    int calls = 0;
    EXPECT_FALSE (resampleChannels (in, (int) input.size(), 44100.0, out, (int) output.size(), 48000.0, 1,
                                    [&] (float) { return ++calls < 2; }));

    std::vector<float> longer (48000 * 5, 1.0f);
    float* longerOut[] = { longer.data() };
    EXPECT_TRUE (resampleChannels (in, (int) input.size(), 44100.0, longerOut, (int) longer.size(), 48000.0, 1, [] (float) { return true; }));
    EXPECT_EQ (*std::max_element (longer.begin() + 48000 * 4 + 1000, longer.end()), 0.0f) << "silence past the input's end";
}
