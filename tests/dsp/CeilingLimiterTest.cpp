/*
 * Drives a stereo limiter over test signals and checks that the sample peak stays at or under the
 * ceiling, that the output does not depend on the block sizes, and that a signal under the ceiling
 * is only delayed. One helper feeds a fresh limiter block by block and returns the result, which
 * the tests then measure or compare sample for sample.
 */
#include "dsp/CeilingLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{
using Stereo = std::array<std::vector<float>, 2>;

// The signal is taken by value because the limiter works in place, so callers keep their input for
// comparison. Block sizes are used in turn and must be positive, or the loop would not advance.
// The last block is cut to fit: 20000 frames in turns of 1, 37, 512 and 3 end with a block of 54.
Stereo limited (Stereo signal, double rate, float ceiling, const std::vector<int>& blockSizes)
{
    DSP::CeilingLimiter limiter;
    limiter.prepare (rate);
    const auto length = (int) signal[0].size();
    for (int start = 0, block = 0; start < length; ++block)
    {
        const auto frames = std::min (blockSizes[(size_t) block % blockSizes.size()], length - start);
        float* channels[] = { signal[0].data() + start, signal[1].data() + start };
        limiter.process (channels, 2, frames, ceiling);
        start += frames;
    }
    return signal;
}

float peakOf (const Stereo& signal)
{
    float peak = 0.0f;
    for (const auto& channel : signal)
        for (const auto sample : channel)
            peak = std::max (peak, std::abs (sample));
    return peak;
}
}

TEST (CeilingLimiter, NoSampleEverPassesTheCeiling)
{
    std::mt19937 random (7);
    std::normal_distribution<float> noise (0.0f, 0.5f);
    // The peaks 48 frames apart shrink from 1.5 to 1.084, so each stays over its ceiling of 0.5.
    const struct
    {
        const char* what;
        double rate;
        float ceiling;
        std::function<float (int, int)> sample; // channel, frame
    } cases[] = {
        // A plain limiter's envelope has released by the time its lone peak arrives.
        { "a lone peak of 2.0", 44100.0, 0.966f, [] (int c, int i) { return c == 0 && i == 3000 ? 2.0f : 0.1f; } },
        { "peaks one lookahead apart", 48000.0, 0.5f, [] (int, int i) { return i % 48 == 0 ? 1.5f - 0.001f * (float) (i / 48) : 0.2f; } },
        { "loud noise", 96000.0, 0.89f, [&] (int, int) { return noise (random); } },
        { "a square wave at full scale", 44100.0, 0.7f, [] (int c, int i) { return (i / 50) % 2 == c ? 1.0f : -1.0f; } },
    };
    for (const auto& c : cases)
    {
        Stereo signal;
        // Channel 0 is filled before channel 1, so the noise case draws different samples for
        // each.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 20000; ++i)
                signal[(size_t) channel].push_back (c.sample (channel, i));
        const auto whole = limited (signal, c.rate, c.ceiling, { 20000 });
        EXPECT_LE (peakOf (whole), c.ceiling) << c.what;
        // The lower bound catches a limiter that merely turns everything down: with a ceiling of
        // 0.5 the peak must lie above 0.45.
        EXPECT_GT (peakOf (whole), 0.9f * c.ceiling) << c.what;
        // How the audio is split into blocks changes nothing.
        EXPECT_EQ (limited (signal, c.rate, c.ceiling, { 1, 37, 512, 3 }), whole) << c.what;
    }
}

TEST (CeilingLimiter, UnderTheCeilingTheSignalPassesBitForBitOneMillisecondLate)
{
    // The first channel's amplitude equals the ceiling of 0.8, so limiting must not start early; a
    // gain even slightly off 1 would break the exact comparison.
    Stereo signal;
    for (int i = 0; i < 5000; ++i)
    {
        signal[0].push_back (0.8f * std::sin (0.01f * (float) i));
        signal[1].push_back (-0.3f * std::sin (0.03f * (float) i));
    }
    const auto output = limited (signal, 44100.0, 0.8f, { 256 });
    // One millisecond at 44100 Hz is 44.1 frames, taken up to 45, so frame 45 is the first to
    // carry input.
    const auto latency = 45;
    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ (output[c][(size_t) i], i < latency ? 0.0f : signal[c][(size_t) (i - latency)]) << "frame " << i;
}
