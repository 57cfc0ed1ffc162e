#include "engine/chain/RobustPeak.h"

#include <gtest/gtest.h>

namespace
{
constexpr float fraction = 0.00015f;

juce::AudioBuffer<float> filled (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, samples);
    return buffer;
}
}

TEST (RobustPeak, SilenceSitsAtTheFirstBinEdge)
{
    EXPECT_FLOAT_EQ (findRobustPeak (filled (2, 48000, 0.0f), fraction), 1.0f / 400.0f);
    EXPECT_FLOAT_EQ (0.92f / findRobustPeak (filled (2, 48000, 0.0f), fraction), 368.0f);
}

TEST (RobustPeak, NoAllowanceGivesTheUpperEdgeOfTheHighestSample)
{
    // 1000 stereo samples allow 0.3 samples above the level: none.
    auto buffer = filled (2, 1000, 0.1f);
    buffer.setSample (1, 500, -0.6f);
    EXPECT_FLOAT_EQ (findRobustPeak (buffer, fraction), 241.0f / 400.0f);
}

TEST (RobustPeak, RareOversAreIgnored)
{
    // 100000 stereo samples allow 30 above the level; 20 stay within it.
    auto buffer = filled (2, 100000, 0.25f);
    for (int i = 0; i < 20; ++i)
        buffer.setSample (0, i * 1000, 0.99f);
    EXPECT_FLOAT_EQ (findRobustPeak (buffer, fraction), 101.0f / 400.0f);
}

TEST (RobustPeak, FindsALevelWhereTheTopBinIsOverfullOrThereAreNoSamples)
{
    EXPECT_FLOAT_EQ (findRobustPeak (filled (2, 1000, 3.0f), fraction), 2.0f);
    EXPECT_FLOAT_EQ (findRobustPeak (filled (2, 1000, std::numeric_limits<float>::quiet_NaN()), fraction), 2.0f);
    EXPECT_FLOAT_EQ (findRobustPeak (juce::AudioBuffer<float>(), fraction), 2.0f);
}
