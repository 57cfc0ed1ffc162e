/*
 * Masters one synthetic track twice at each of five qualities, once with the direct band split and
 * once with the grouped one, and compares the results sample by sample. Both passes share the
 * input and all other settings, so a difference can come only from the split. The direct form is
 * the reference.
 */
#include "engine/chain/OfflineMasteringChain.h"
#include "support/CapturedDiagnostics.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 44100.0;

// 30 seconds with what trips up a mastering chain: several tones, noise
// bursts, a kick-like transient every half second, and a side signal.
std::shared_ptr<juce::AudioBuffer<float>> musicLikeFixture()
{
    const auto samples = (int) (rate * 30);
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, samples);
    // A fixed seed gives the same bursts in each run, so a measured difference can be reproduced.
    juce::Random random (42);
    const auto twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < samples; ++i)
    {
        const auto t = i / rate;
        const auto tones = 0.2 * std::sin (twoPi * 55.0 * t) + 0.1 * std::sin (twoPi * 440.0 * t)
                         + 0.05 * std::sin (twoPi * 3520.0 * t) + 0.03 * std::sin (twoPi * 9000.0 * t);
        const auto beat = std::fmod (t, 0.5);
        const auto kick = 0.8 * std::exp (-beat * 30.0) * std::sin (twoPi * (50.0 + 100.0 * std::exp (-beat * 40.0)) * beat);
        // Noise within ±0.15 fills the last half second of every three.
        const auto burst = std::fmod (t, 3.0) > 2.5 ? 0.3 * (random.nextDouble() - 0.5) : 0.0;
        const auto side = 0.05 * std::sin (twoPi * 1200.0 * t + 0.3 * std::sin (twoPi * 0.5 * t));

        // The side tone enters with opposite signs and the burst is weaker on the right, so the
        // channels differ and the side path has work to do.
        buffer->setSample (0, i, (float) (tones + kick + burst + side));
        buffer->setSample (1, i, (float) (tones + kick + 0.7 * burst - side));
    }
    return buffer;
}

// Each call has its own processor, so no state passes from one split to the other. The result is
// returned as a copy because the processor ends with the call.
juce::AudioBuffer<float> master (const std::shared_ptr<juce::AudioBuffer<float>>& track, float quality,
                                 NetworkSettings::BandSplit split)
{
    ProcessorTypeI processor;
    processor.setSourceBuffer (track);
    processor.sourceSampleRate = rate;
    processor.targetSampleRate = 0.0;
    processor.robustPeak = 0.7f;
    // Takes a peak of 0.7 to 0.92, a gain of about 1.31.
    processor.normalisationGain = 0.92f / 0.7f;

    // Loud and compressed, so that every compressor and limiter works.
    const ParameterSet parameters { 0.5f, 0.8f, 0.6f, 0.4f, 0.7f, 0.9f, 0.8f, quality, 0.85f, 0.4f, -0.3f, 1.0f };
    OfflineMasteringChain chain (processor, parameters, nullptr, nullptr, split);
    EXPECT_TRUE (chain.run());
    // The processed buffer is read only after the chain has published its result.
    chain.publish();
    return *processor.getProcessedBuffer();
}

class FastPath : public ::testing::TestWithParam<float> {};
}

TEST_P (FastPath, SoundsLikeTheDirectFormWithin100dB)
{
    CapturedDiagnostics diagnostics;
    // Static, so the 30 seconds are generated once and shared by all five qualities.
    static const auto track = musicLikeFixture();
    const auto reference = master (track, GetParam(), NetworkSettings::BandSplit::direct);
    const auto fast = master (track, GetParam(), NetworkSettings::BandSplit::grouped);

    ASSERT_EQ (fast.getNumSamples(), reference.getNumSamples());
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < fast.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (fast.getSample (c, i) - reference.getSample (c, i)));

    // 1.0e-5 of full scale is -100 dB, and it bounds the single worst sample, not an average.
    EXPECT_LE (worst, 1.0e-5f);
    RecordProperty ("worstDifference", std::to_string (worst));
    // Two silent masters would also agree, so the reference must carry real level.
    EXPECT_GT (reference.getMagnitude (0, reference.getNumSamples()), 0.3f) << "the fixture must come through";
}

// Tests are named after their filter length, and names must be unique: two qualities with the same
// length would clash.
INSTANTIATE_TEST_SUITE_P (Qualities, FastPath, ::testing::Values (0.0f, 0.25f, 0.5f, 0.75f, 1.0f),
                          [] (const auto& testCase) { return "taps" + std::to_string (firLengthForQuality (testCase.param)); });
