#include "engine/analysis/TrackAnalysis.h"
#include "engine/chain/Resampling.h"
#include "support/OfflineJob.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> steadyTone (double frequency, double rate, double seconds)
{
    juce::AudioBuffer<float> buffer (2, (int) (rate * seconds));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto x = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }
    return buffer;
}

// The strongest line of the spectrum's steady part, from 100 Hz up, that is
// neither the tone nor one of its harmonics, in dB under the tone. The
// Blackman-Harris window keeps the tone's own leakage 92 dB down.
double strongestProductDb (const juce::AudioBuffer<float>& master, double frequency, double rate)
{
    constexpr int order = 15, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> frame (2 * size);
    const auto* samples = master.getReadPointer (0, master.getNumSamples() - size);
    for (int i = 0; i < size; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * i / (size - 1);
        const auto window = 0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2 * phase) - 0.01168 * std::cos (3 * phase);
        frame[(size_t) i] = (float) (samples[i] * window);
    }
    fft.performFrequencyOnlyForwardTransform (frame.data());

    const auto binHz = rate / size;
    double tone = 0.0, product = 0.0;
    for (int bin = (int) (100.0 / binHz); bin <= size / 2; ++bin)
    {
        const auto hz = bin * binHz;
        const auto harmonic = std::round (hz / frequency);
        const auto level = (double) frame[(size_t) bin];
        if (harmonic >= 1.0 && std::abs (hz - harmonic * frequency) < 20.0 * binHz)
            tone = harmonic == 1.0 ? std::max (tone, level) : tone;
        else
            product = std::max (product, level);
    }
    return 20.0 * std::log10 (product / tone);
}

// As a converter records it: nothing close under the rate's half, where a
// true-peak detector's filters have their transition (white noise has a
// fiftieth of its power within 1 % of it).
juce::AudioBuffer<float> recorded (juce::AudioBuffer<float> track)
{
    for (int c = 0; c < track.getNumChannels(); ++c)
    {
        auto* samples = track.getWritePointer (c);
        for (int pass = 0; pass < 2; ++pass)
            for (int i = track.getNumSamples() - 1; i > 0; --i)
                samples[i] = 0.5f * (samples[i] + samples[i - 1]);
    }
    return track;
}

// Drums and a chord struck every half second, decaying: room for a drive
// to make them louder, where dense music has none left.
juce::AudioBuffer<float> strikes (double seconds)
{
    constexpr double rate = 44100.0;
    const auto twoPi = juce::MathConstants<double>::twoPi;
    juce::AudioBuffer<float> buffer (2, (int) (rate * seconds));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto t = i / rate, beat = std::fmod (t, 0.5);
        const auto kick = 0.8 * std::exp (-beat * 20.0) * std::sin (twoPi * (50.0 + 200.0 * std::exp (-beat * 40.0)) * beat);
        const auto chord = 0.2 * std::exp (-beat * 6.0) * (std::sin (twoPi * 220.0 * t) + std::sin (twoPi * 277.0 * t) + std::sin (twoPi * 1320.0 * t));
        buffer.setSample (0, i, (float) (kick + chord));
        buffer.setSample (1, i, (float) (kick + 0.9 * chord));
    }
    return buffer;
}

// Of the 8× reconstruction by libsoxr: not the limiter's own filters.
double reconstructedPeakDb (const juce::AudioBuffer<float>& master)
{
    float peak = 0.0f;
    for (int c = 0; c < master.getNumChannels(); ++c)
        peak = std::max (peak, *reconstructedPeak (master.getReadPointer (c), master.getNumSamples(), 44100.0, [] (float) { return true; }));
    return 20.0 * std::log10 (peak);
}

}

// The gain changes of the limiters and compressors, at the track's rate,
// fold their harmonics back around it; at twice or four times the rate they
// do not.
TEST (CleanMastering, OversampledDynamicsAddNoProductsToASteadyTone)
{
    const struct
    {
        double rate, frequency;
        int oversampling;
        double mostDb;
    } cases[] = {
        { 44100.0, 5500.0, 1, 0.0 }, // the fault the oversampling mends: products far above -80 dB
        { 44100.0, 1000.0, 4, -80.0 },  { 44100.0, 5500.0, 4, -80.0 }, { 44100.0, 9000.0, 4, -80.0 },
        { 44100.0, 11000.0, 4, -80.0 }, { 44100.0, 15000.0, 4, -80.0 }, { 48000.0, 13700.0, 4, -80.0 },
        { 96000.0, 8000.0, 4, -80.0 },  { 44100.0, 19000.0, 4, -80.0 }, { 44100.0, 5500.0, 2, -80.0 },
        { 44100.0, 15000.0, 2, -80.0 }, { 44100.0, 19000.0, 2, -80.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.frequency << " Hz at " << c.rate << " Hz, " << c.oversampling << "x");
        Job job (steadyTone (c.frequency, c.rate, 2.0), c.rate);
        job.set (MasteringParameter::loudness, 1.0f);
        job.set (MasteringParameter::truePeak, 1.0f);
        job.processor->masteringOptions = MasteringOptions::clean (c.oversampling, MasteringOptions::TruePeakMode::limit);
        const auto products = strongestProductDb (job.run(), c.frequency, c.rate);
        if (c.oversampling == 1)
            EXPECT_GT (products, -60.0);
        else
            EXPECT_LT (products, c.mostDb);
    }
}

TEST (CleanMastering, TheDefaultsLeaveTheChainAsItWas)
{
    const auto master = [] (MasteringOptions options)
    {
        Job job (music (2, 44100));
        job.set (MasteringParameter::truePeak, 1.0f);
        job.processor->masteringOptions = options;
        return job.run();
    };
    auto scaled = MasteringOptions {};
    scaled.truePeakMode = MasteringOptions::TruePeakMode::scale;
    const auto plain = master ({}), asked = master (scaled);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < plain.getNumSamples(); ++i)
            ASSERT_EQ (plain.getSample (c, i), asked.getSample (c, i));
}

// Turning the whole master down for its reconstructed peak throws loudness
// away; limiting the peaks alone keeps it, the reconstruction at the ceiling.
TEST (CleanMastering, TheTruePeakLimiterKeepsTheLoudnessThatTurningDownLoses)
{
    const auto master = [] (MasteringOptions::TruePeakMode mode)
    {
        Job job (recorded (music (2, 88200)));
        job.set (MasteringParameter::truePeak, 1.0f);
        job.set (MasteringParameter::loudness, 1.0f);
        job.set (MasteringParameter::ceiling, -1.0f);
        job.processor->masteringOptions.truePeakMode = mode;
        return job.run();
    };
    const auto scaled = master (MasteringOptions::TruePeakMode::scale);
    const auto limited = master (MasteringOptions::TruePeakMode::limit);
    EXPECT_GT (*integratedLoudnessOf (limited, 44100.0), *integratedLoudnessOf (scaled, 44100.0) + 0.3);
    for (const auto* output : { &scaled, &limited })
    {
        EXPECT_LE (reconstructedPeakDb (*output), -0.98);
        EXPECT_GE (reconstructedPeakDb (*output), -1.6);
    }
}

TEST (CleanMastering, ADcOffsetIsTakenOutBeforeTheDynamics)
{
    const auto meanAfter = [] (bool remove)
    {
        auto track = music (2, 88200);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < track.getNumSamples(); ++i)
                track.setSample (c, i, track.getSample (c, i) + 0.03f);
        Job job (std::move (track));
        // Normalised without a clip, which would bend the offset into the music.
        job.processor->robustPeak = 1.0f;
        job.processor->normalisationGain = 0.92f;
        job.processor->masteringOptions.removeDcOffset = remove;
        const auto& output = job.run();
        double sum = 0.0;
        for (int i = 22050; i < output.getNumSamples() - 22050; ++i)
            sum += output.getSample (0, i);
        return std::abs (sum / (output.getNumSamples() - 44100));
    };
    EXPECT_GT (meanAfter (false), 0.02);
    EXPECT_LT (meanAfter (true), 0.001);
}

// Where the knob's full drive falls short of a target, the limiter lets the
// search drive further; where the chosen drive overshoots, it drives less
// rather than turning the master down.
TEST (CleanMastering, ATargetIsReachedByDriveBothWaysPastTheKnob)
{
    const auto limitedJob = [] (Job& job, float drive)
    {
        job.set (MasteringParameter::loudness, drive);
        job.set (MasteringParameter::truePeak, 1.0f);
        job.processor->masteringOptions.truePeakMode = MasteringOptions::TruePeakMode::limit;
    };
    const auto loudnessAt = [&] (float drive)
    {
        Job job (strikes (3.0));
        limitedJob (job, drive);
        return *integratedLoudnessOf (job.run(), 44100.0);
    };
    const auto full = loudnessAt (1.0f), chosen = loudnessAt (0.5f), none = loudnessAt (0.0f);
    for (const auto target : { full + 0.5, none - 0.5 })
    {
        SCOPED_TRACE (target);
        Job job (strikes (3.0));
        limitedJob (job, 0.5f);
        job.processor->targetLoudness = target;
        const auto& output = job.run();
        EXPECT_TRUE (job.processor->loudnessShortfall.isEmpty()) << job.processor->loudnessShortfall;
        EXPECT_NEAR (*integratedLoudnessOf (output, 44100.0), target, 0.05);
        // Kept near the ceiling: at least half a dB closer to it than turning
        // the chosen drive's master down would leave it.
        const auto turnedDown = -1.5 - std::max (0.0, chosen - target);
        EXPECT_GT (reconstructedPeakDb (output), std::min (-1.5 - 0.6, turnedDown + 0.5));
    }
}
