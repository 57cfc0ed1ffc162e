/*
 * Checks the envelope follower, its crest hold, the compressor and the limiter against values
 * worked out by hand. The followers feed the gain stages, while the audio passes through a
 * lookahead ring, so the tests pin down both the gain and the delay. Several of them state exact
 * behaviour, such as a delay one sample shorter than the ring, that a rewrite must keep.
 */
#include "dsp/Compressor.h"
#include "dsp/Limiter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

TEST (Envelope, InstantAttackTakesTheFirstPeakExactly)
{
    DSP::Envelope<float> envelope;
    envelope.setup (0.0f, 50.0f, 44100.0);
    // With a coefficient of zero nothing of the old value remains, so the envelope jumps straight
    // to the rectified input.
    EXPECT_EQ (envelope.attackCoefficient, 0.0f);
    EXPECT_EQ (envelope.processSample (-0.5f), 0.5f);
}

TEST (Envelope, ReleaseFallsToOnePercentOverItsTime)
{
    DSP::Envelope<float> envelope;
    envelope.setup (0.0f, 100.0f, 44100.0);
    envelope.processSample (1.0f);
    // 100 ms at 44100 Hz is 4410 samples, after which the envelope has fallen from 1 to 0.01.
    for (int i = 0; i < 4410; ++i)
        envelope.processSample (0.0f);
    EXPECT_NEAR (envelope.value, 0.01f, 1.0e-5f);
}

// Above a sixth of the rate a crest's neighbours may lie across zero; up
// to near half the rate the crest is still the tone's own.
TEST (Envelope, CrestsOfASteadyToneAreItsAmplitudeAtAnyFrequency)
{
    for (const auto share : { 0.01, 0.12, 0.2, 0.26, 0.34, 0.41, 0.47 })
        for (const auto phase : { 0.0, 0.3, 1.9 })
        {
            SCOPED_TRACE (testing::Message() << share << " of the rate, phase " << phase);
            DSP::CrestHold hold;
            hold.maxCrestHold = 1000;
            float lowest = 1.0f, highest = 0.0f;
            for (int i = 0; i < 400; ++i)
            {
                const auto crest = hold.next ((float) (0.7 * std::sin (juce::MathConstants<double>::twoPi * share * i + phase)));
                // The first 100 samples are left out, as the hold has no full crest to report at
                // the start.
                if (i >= 100)
                {
                    lowest = std::min (lowest, crest);
                    highest = std::max (highest, crest);
                }
            }
            EXPECT_NEAR (lowest, 0.7f, 2.0e-4f);
            EXPECT_NEAR (highest, 0.7f, 2.0e-4f);
        }
}

TEST (Envelope, NoCrestIsMoreThanTheRootOfTwoTimesItsSample)
{
    juce::Random random (7);
    for (int i = 0; i < 100000; ++i)
    {
        // The small offset keeps b above zero, and a and c are scaled by b, so the middle sample
        // is the largest of the three in magnitude.
        const auto b = random.nextFloat() + 1.0e-6f;
        const auto a = (random.nextFloat() * 2.0f - 1.0f) * b, c = (random.nextFloat() * 2.0f - 1.0f) * b;
        // Three equal samples lie level and have no curve to find a crest on, so they are skipped.
        if (a + c < b + b)
        {
            ASSERT_LE (DSP::CrestHold::crestThrough (a, b, c), b * 1.4143f) << a << " " << b << " " << c;
        }
    }
}

TEST (Compressor, LookaheadLengthUsesTheSinglePrecisionFactor)
{
    // The single-precision 0.001 is slightly more than a thousandth, so 48000 Hz times 0.5 ms
    // comes out just over 24 and is taken up to 25. Likewise 96 becomes 97, while zero stays zero.
    const struct { double rate; float lookaheadMs; int samples; } cases[] = {
        { 44100.0, 0.2f, 9 }, { 48000.0, 0.5f, 25 }, { 44100.0, 0.0f, 0 }, { 96000.0, 1.0f, 97 },
    };
    for (const auto& c : cases)
    {
        DSP::Compressor<float> compressor;
        compressor.setup (c.rate, 1.0f, 10.0f, -10.0f, 2.0f, c.lookaheadMs);
        EXPECT_EQ (compressor.lookaheadSamples, c.samples) << c.lookaheadMs << " ms at " << c.rate;
    }
}

TEST (Compressor, BelowThresholdReturnsTheDelayedInputExactly)
{
    DSP::Compressor<float> compressor;
    compressor.setup (44100.0, 1.0f, 10.0f, -6.0f, 4.0f, 0.2f);
    // The output gain must not show below the threshold, where the delayed input comes back
    // unscaled. The loudest input, 0.1, is -20 dB against a threshold of -6 dB.
    compressor.outputGain = 3.0f;

    for (int i = 0; i < 100; ++i)
    {
        const auto output = compressor.processSample (0.001f * (float) (i + 1));
        // The lookahead here is 9 samples, yet the delay is 8, because a sample is written to the
        // ring before the oldest is read.
        ASSERT_EQ (output, i < 8 ? 0.0f : 0.001f * (float) (i + 1 - 8)) << i;
    }
}

TEST (Compressor, TurnsDownByRatioTimesTheOvershoot)
{
    DSP::Compressor<float> compressor;
    // The level of -3 dB is 6 dB over the threshold, and a ratio of 2 turns it down by 2 * 6 = 12
    // dB. A conventional 2:1 ratio would take off only 3 dB.
    compressor.setup (44100.0, 0.0f, 100.0f, -9.0f, 2.0f, 0.0f);
    const auto level = std::pow (10.0f, -3.0f / 20.0f);

    float output = 0.0f;
    for (int i = 0; i < 1000; ++i)
        output = compressor.processSample (level);
    EXPECT_NEAR (20.0f * std::log10 (output / level), -12.0f, 1.0e-3f);
}

TEST (Compressor, ControlSignalDrivesTheDetector)
{
    DSP::Compressor<float> keyed;
    // The threshold of -20 dB is 0.1, so a control of 1.0 gives a gain of 0.1 at ratio 1. The
    // input gain makes 0.05 into 0.1, hence an output of 0.01; scaling the control too would halve
    // that.
    keyed.setup (44100.0, 0.0f, 0.0f, -20.0f, 1.0f, 0.0f);
    keyed.inputGain = 2.0f;

    // A quiet input keyed by a loud control is turned down to the threshold
    // relative to the control, and the control itself is not scaled.
    const auto output = keyed.processSample (0.05f, 1.0f);
    EXPECT_NEAR (output, 0.1f * 0.1f, 1.0e-6f);
    EXPECT_EQ (keyed.processSample (0.05f, 0.0f), 0.1f) << "below the threshold once the control falls silent";
}

TEST (Limiter, DefaultsDelayBy44AndPassQuietSignals)
{
    DSP::Limiter<float> limiter;
    EXPECT_EQ (limiter.lookaheadSamples, 45);
    EXPECT_EQ (limiter.ring.size(), 45u);

    for (int i = 0; i < 200; ++i)
    {
        const auto output = limiter.processSample (0.5f);
        ASSERT_EQ (output, i < 44 ? 0.0f : 0.5f) << i;
    }
}

TEST (Limiter, ALonePeakArrivesAfterTheEnvelopeHasReleased)
{
    DSP::Limiter<float> limiter;
    std::vector<float> output;
    output.push_back (limiter.processSample (2.0f));
    for (int i = 0; i < 60; ++i)
        output.push_back (limiter.processSample (0.0f));

    // The envelope jumps to 2 and releases for the 44 samples of delay, at a rate that reaches one
    // percent in 882. It is then about 1.589, so the peak leaves at 2 / 1.589 = 1.258, over the
    // ceiling of 1.
    const auto expected = 2.0 / (2.0 * std::pow (0.01, 44.0 / 882.0));
    EXPECT_NEAR (output[44], expected, 1.0e-4);
    EXPECT_NEAR (output[44], 1.258, 1.0e-3);
    output.erase (output.begin() + 44);
    EXPECT_EQ (std::count (output.begin(), output.end(), 0.0f), (long) output.size()) << "only the peak comes through";
}

TEST (Limiter, SustainedOvershootSettlesAtTheCeiling)
{
    DSP::Limiter<float> limiter;
    limiter.setup (48000.0, 50.0f, -0.5f, 1.0f);
    EXPECT_NEAR (limiter.ceilingGain, 0.944f, 1.0e-3f);

    float output = 0.0f;
    // The alternating signs rectify to a steady 1.5, so the gain settles at the ceiling divided by
    // 1.5.
    for (int i = 0; i < 1000; ++i)
        output = limiter.processSample (i % 2 == 0 ? 1.5f : -1.5f);
    EXPECT_NEAR (std::abs (output), limiter.ceilingGain, 1.0e-6f);
}
