#include "engine/track/IntegerSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// What a JUCE writer of 32-bit WAV makes of `samples`, written either way.
juce::MemoryBlock written (const std::vector<float>& samples, bool throughWriteBlock)
{
    juce::MemoryBlock bytes;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 1, 32, {}, 0));
    juce::AudioBuffer<float> block (1, (int) samples.size());
    block.copyFrom (0, 0, samples.data(), (int) samples.size());
    std::vector<std::vector<int>> room;
    EXPECT_TRUE (throughWriteBlock ? writeBlock (*writer, block, block.getNumSamples(), room)
                                   : writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()));
    writer.reset();
    return bytes;
}
}

// The vector conversion against JUCE's own, byte for byte, on what is hard
// to get right: the ends of the range and past them, NaN, ties, the least
// steps, and a count that ends in a lone sample.
TEST (IntegerSamples, WritesWhatJuceWrites)
{
    const auto step = 1.0f / 2147483648.0f;
    std::vector<float> samples { -1.0f, 1.0f, -1.5f, 1.5f, std::nextafter (1.0f, 0.0f), std::nextafter (-1.0f, 0.0f),
                                 std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.0f, 0.5f * step, 1.5f * step, -2.5f * step,
                                 std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity() };
    juce::Random random (7);
    for (int i = 0; i < 1001; ++i)
        samples.push_back (random.nextFloat() * 2.2f - 1.1f);
    EXPECT_EQ (written (samples, true), written (samples, false));
}
