/*
 * Holds the block forms of the dynamics code to their single-sample forms: a lookahead delay, a
 * group of envelope followers and the compressor's gain curve. Each test computes a reference one
 * value at a time, runs the same input through the block form and asks for exact equality. State
 * such as rings, write positions and held crests has to survive from one block to the next for the
 * results to agree.
 */
#include "dsp/Compressor.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// Samples lie from -1 up to 1, and the fixed seed makes a failing case repeatable.
std::vector<float> noise (int length, int seed)
{
    std::vector<float> samples ((size_t) length);
    juce::Random random (seed);
    for (auto& sample : samples)
        sample = random.nextFloat() * 2.0f - 1.0f;
    return samples;
}
}

// The block form must leave the ring as the sample form reads it: blocks of
// every size against the delay, mixed with single samples.
TEST (LookaheadBlock, DelaysAsSampleBySample)
{
    for (const int length : { 1, 2, 9, 45 })
    {
        const auto input = noise (700, length);
        // The block form delays in place, so its buffer starts as a copy of the input.
        std::vector<float> bySample (input.size()), byBlock = input;
        // Each form gets its own ring and write position, so neither can lean on the other's
        // state.
        std::vector<float> ringA ((size_t) length), ringB ((size_t) length);
        int writeA = 0, writeB = 0;
        for (size_t i = 0; i < input.size(); ++i)
            bySample[i] = DSP::pushThroughLookahead (ringA.data(), writeA, length, input[i]);

        size_t done = 0;
        // The sizes add up to exactly 700, the input length; a changed list must keep that sum.
        // With the ring of 45, blocks of 44, 45 and 46 fall just short of it, match it and overrun
        // it.
        for (const int size : { 3, 1, 44, 45, 46, 200, 1, 360 })
        {
            if (size == 1)
                byBlock[done] = DSP::pushThroughLookahead (ringB.data(), writeB, length, byBlock[done]);
            else
                DSP::delayBlockThroughLookahead (ringB.data(), writeB, length, byBlock.data() + done, size);
            done += (size_t) size;
        }
        ASSERT_EQ (done, input.size());
        EXPECT_EQ (byBlock, bySample) << "length " << length;
    }
}

// Side by side, each follower over its own length, exactly as alone, those
// that hold crests among them; over two blocks, so that the holds carry over.
TEST (EnvelopeLanes, FollowTogetherAsEachAlone)
{
    DSP::Envelope<float> envelopes[5];
    const float times[5][2] = { { 0.0f, 20.0f }, { 5.0f, 50.0f }, { 13.0f, 100.0f }, { 1.0f, 1.0f }, { 30.0f, 5.0f } };
    const bool holdsCrests[5] = { false, true, true, false, true };
    // Unequal lengths make followers finish at different points: one after a single sample,
    // another after 17.
    const int lengths[5] = { 300, 17, 300, 1, 150 };
    std::vector<std::vector<float>> controls, expected, values;
    for (size_t d = 0; d < 5; ++d)
    {
        envelopes[d].setup (times[d][0], times[d][1], 44100.0);
        controls.push_back (noise (lengths[d], (int) d));
        expected.emplace_back();
        // A copy runs the reference, so the original keeps its unused crest hold for the detectors
        // set up below.
        auto alone = envelopes[d];
        for (const auto x : controls[d])
        {
            const auto control = holdsCrests[d] ? alone.crestHold.next (x) : x;
            expected[d].push_back (alone.value = DSP::Envelope<float>::follow (alone.value, control, alone.attackCoefficient,
                                                                                alone.releaseCoefficient));
        }
        values.emplace_back ((size_t) lengths[d]);
    }

    using Detector = DSP::DetectorState<float>;
    std::array<Detector, 5> detectors;
    // The detectors start from a value of zero with the same coefficients and the untouched holds,
    // matching the state in which the reference began.
    for (size_t d = 0; d < 5; ++d)
        detectors[d] = { nullptr, 0, 0, 0.0f, envelopes[d].attackCoefficient, envelopes[d].releaseCoefficient, holdsCrests[d],
                         envelopes[d].crestHold };
    for (const auto& [start, end] : { std::pair { 0, 9 }, std::pair { 9, 300 } })
    {
        std::array<Detector::Followed, 5> followed;
        int count = 0;
        // Followers that have ended are left out and the rest are packed to the front, so only the
        // first count entries are filled. In the second block the follower of length 17 gets min
        // (300, 17) - 9 = 8 samples, and the one of length 1 is absent.
        for (size_t d = 0; d < 5; ++d)
            if (lengths[d] > start)
                followed[(size_t) count++] = { &detectors[d], controls[d].data() + start, values[d].data() + start,
                                               std::min (end, lengths[d]) - start };
        Detector::followTogether (followed, count);
    }
    for (size_t d = 0; d < 5; ++d)
    {
        EXPECT_EQ (values[d], expected[d]) << "follower " << d;
        // The detector must also hand back its last value, since the next block continues from it.
        EXPECT_EQ (detectors[d].value, expected[d].back()) << "follower " << d;
    }
}

TEST (CompressorGains, NearTheFormulaTheSameWhereverInABlock)
{
    // Above the threshold the gain is (threshold / level) ^ ratio: a level of 0.5 gives 0.7 ^ 6.8,
    // about 0.088.
    constexpr float threshold = 0.35f, ratio = 6.8f;
    const struct { float level, gain; } cases[] = {
        { 0.0f, -1.0f },      // silence: no gain acts
        { 0.3499f, -1.0f },   // under the threshold
        { threshold, 1.0f },  // at it
        { 0.5f, std::pow (threshold / 0.5f, ratio) },
        { 0.99f, std::pow (threshold / 0.99f, ratio) },
        { 4.0f, std::pow (threshold / 4.0f, ratio) },
    };
    for (const auto& c : cases)
    {
        // Alone, and at every place of a block whose end is no whole vector.
        const auto alone = DSP::compressorGain (c.level, threshold, ratio);
        // A negative gain cannot come from the formula, so -1 marks that no gain acts and is
        // compared exactly.
        if (c.gain < 0.0f)
            EXPECT_EQ (alone, -1.0f) << c.level;
        else
            EXPECT_NEAR (alone, c.gain, c.gain * 1.0e-6f) << c.level;
        for (int place = 0; place < 13; ++place)
        {
            // The other twelve levels stay under the threshold, so a result that spills into a
            // neighbouring place would show.
            std::vector<float> block (13, 0.1f);
            block[(size_t) place] = c.level;
            DSP::compressorGainsInPlace (block.data(), threshold, ratio, (int) block.size());
            ASSERT_EQ (block[(size_t) place], alone) << c.level << " at " << place;
        }
    }
}
