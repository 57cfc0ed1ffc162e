#include "engine/chain/GroupedBandSplitter.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
constexpr double rate = 44100.0;

std::vector<float> noise (int samples)
{
    std::vector<float> signal ((size_t) samples);
    juce::Random random (11);
    for (auto& x : signal)
        x = random.nextFloat() - 0.5f;
    return signal;
}

// The three groups of both channels, blocks of `blockFrames` at a time.
std::vector<float> split (GroupedBandSplitter::Convolution convolution, int length, int blockFrames, const std::vector<float>& input)
{
    const ParameterSet parameters { 0.5f, 0.73f, 0.4f, 0.5f, 0.67f, 0.5f, 0.1f, 1.0f, 0.85f, 0.5f, -0.3f, 0.0f };
    GroupedBandSplitter splitter;
    splitter.design (BandPlan::forParameters (parameters, false), length, rate, blockFrames, convolution);
    BandBlock bands;
    bands.allocate (blockFrames);
    std::vector<float> out;
    for (size_t start = 0; start < input.size(); start += (size_t) blockFrames)
    {
        const auto frames = (int) std::min<size_t> ((size_t) blockFrames, input.size() - start);
        for (int c = 0; c < 2; ++c)
        {
            splitter.processChannel (c, input.data() + start, frames, bands);
            for (const auto* group : { &bands.low, &bands.mid, &bands.high })
                out.insert (out.end(), (*group)[(size_t) c].begin(), (*group)[(size_t) c].begin() + frames);
        }
    }
    return out;
}
}

// Whole hops of eight lengths, then of one, then the last outputs directly:
// blocks that end in each of them give what direct convolution gives, to
// the transforms' rounding.
TEST (GroupedBandSplitter, WholeHopsOfEitherLengthMatchDirectConvolution)
{
    const struct
    {
        int length, blockFrames;
    } cases[] = {
        { 64, 16384 }, // long hops alone
        { 64, 1000 },  // one long hop, seven short ones, 40 outputs directly
        { 64, 50 },    // directly alone
        { 1024, 16384 },
        { 1024, 9000 }, // one long hop, no short one, 808 directly
        { 1024, 3000 }, // two short hops, 952 directly
    };
    const auto input = noise (40000);
    for (const auto& c : cases)
    {
        const auto direct = split (GroupedBandSplitter::Convolution::direct, c.length, c.blockFrames, input);
        const auto hops = split (GroupedBandSplitter::Convolution::wholeHops, c.length, c.blockFrames, input);
        ASSERT_EQ (hops.size(), direct.size());
        float worst = 0.0f;
        for (size_t i = 0; i < direct.size(); ++i)
            worst = std::max (worst, std::abs (hops[i] - direct[i]));
        EXPECT_LT (worst, 1.0e-5f) << c.length << " taps in blocks of " << c.blockFrames;
    }
}
