/*
 * Checks a limiter that holds the peak of the reconstructed waveform, between the samples as well
 * as on them. A slow interpolator written here measures the peaks, so the limiter is not judged by
 * its own filters. The shared helper pads the input and trims the output by the limiter's latency,
 * which lets the tests compare input and output frame for frame.
 */
#include "dsp/TruePeakLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using Stereo = std::array<std::vector<float>, 2>;

// The 8× reconstruction by direct band-limited interpolation: a Kaiser-windowed
// sinc 256 samples wide at each point, independent of the limiter's filters.
float reconstructedPeak (const std::vector<float>& samples)
{
    constexpr int half = 128, factor = 8;
    const auto beta = 12.0;
    // Sums the power series of the modified Bessel function of order zero, which shapes the Kaiser
    // window. Each term comes from the one before by a factor of (x / 2k) squared, so no
    // factorials are needed.
    const auto bessel = [] (double x)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 30; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    };
    float peak = 0.0f;
    const auto length = (int) samples.size();
    // Only points with all 256 neighbours inside the signal are measured: at i = 128 the lowest
    // index read is 1, and the last i reaches the final sample. A signal of 256 samples or fewer
    // therefore gives a peak of 0.
    for (int i = half; i < length - half; ++i)
        for (int r = 0; r < factor; ++r)
        {
            const auto offset = (double) r / factor;
            double sum = 0.0;
            for (int k = -half + 1; k <= half; ++k)
            {
                const auto x = k - offset;
                // At zero the quotient would be 0 / 0, so its limit of 1 is used. At offset 0 the
                // other sinc values vanish, up to rounding, and the sum is the sample itself, so
                // sample peaks count too.
                const auto sinc = x == 0.0 ? 1.0 : std::sin (M_PI * x) / (M_PI * x);
                const auto w = bessel (beta * std::sqrt (std::max (0.0, 1.0 - (x / half) * (x / half)))) / bessel (beta);
                sum += samples[(size_t) (i + k)] * sinc * w;
            }
            peak = std::max (peak, (float) std::abs (sum));
        }
    return peak;
}

Stereo limited (Stereo signal, double rate, float ceiling, int block)
{
    DSP::TruePeakLimiter limiter;
    limiter.prepare (rate, block);
    const auto latency = limiter.latencyFrames();
    // Zeros as long as the latency push the end of the signal out of the limiter; without them the
    // last frames would be lost.
    for (auto& channel : signal)
        channel.resize (channel.size() + (size_t) latency, 0.0f);
    for (size_t start = 0; start < signal[0].size(); start += (size_t) block)
    {
        const auto frames = (int) std::min ((size_t) block, signal[0].size() - start);
        float* channels[] = { signal[0].data() + start, signal[1].data() + start };
        limiter.process (channels, 2, frames, ceiling);
    }
    // Dropping the same number of frames from the front brings the output back into line with the
    // input, at its original length.
    for (auto& channel : signal)
        channel.erase (channel.begin(), channel.begin() + latency);
    return signal;
}

// Tones close under the rate's half with bursts of noise: crests well
// between the samples, normalised to a sample peak of 1.
Stereo intersampleOvers (unsigned seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> noise;
    Stereo signal { std::vector<float> (3000), std::vector<float> (3000) };
    for (size_t i = 0; i < 3000; ++i)
    {
        const auto t = (double) i;
        // Noise is on for 400 frames and off for 400, starting with on. It is added to the left
        // and subtracted from the right, so the channels differ.
        const auto burst = (i / 400) % 2 == 0 ? 0.1f * noise (random) : 0.0f;
        // At a quarter of the rate with a phase of 45 degrees, the samples land at 0.707 of the
        // tone's crest, so the first tone hides about 3 dB between them.
        signal[0][i] = (float) (0.7 * std::sin (0.25 * 2.0 * M_PI * t + M_PI / 4) + 0.3 * std::sin (0.47 * 2.0 * M_PI * t)) + burst;
        signal[1][i] = (float) (0.6 * std::sin (0.43 * 2.0 * M_PI * t + 1.1)) - burst;
    }
    float peak = 0.0f;
    for (const auto& channel : signal)
        for (const auto x : channel)
            peak = std::max (peak, std::abs (x));
    // Both channels are divided by the common peak, which keeps their balance.
    for (auto& channel : signal)
        for (auto& x : channel)
            x /= peak;
    return signal;
}
}

TEST (TruePeakLimiter, HoldsTheReconstructionAtTheCeiling)
{
    for (const auto rate : { 44100.0, 96000.0 })
        for (const auto block : { 4096, 512, 37 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, blocks of " << block);
            const auto input = intersampleOvers (7);
            const auto overBefore = std::max (reconstructedPeak (input[0]), reconstructedPeak (input[1]));
            // The sample peak is 1, so this makes sure the input really rises between its samples;
            // otherwise a plain sample limiter could pass the test.
            ASSERT_GT (overBefore, 1.1f);

            // The two bounds below leave a reconstructed peak between about 0.773 and 0.803.
            const auto ceiling = 0.8f;
            const auto output = limited (input, rate, ceiling, block);
            const auto peak = std::max (reconstructedPeak (output[0]), reconstructedPeak (output[1]));
            // Within a few hundredths of a dB: the gain's glide down to a
            // sudden crest lifts its neighbours' reconstruction that much.
            EXPECT_LE (20.0f * std::log10 (peak / ceiling), 0.03f);
            // Held at the ceiling, not thrown under it.
            EXPECT_GT (20.0f * std::log10 (peak / ceiling), -0.3f);
        }
}

TEST (TruePeakLimiter, PassesASignalUnderTheCeilingUnchangedAndLate)
{
    Stereo input { std::vector<float> (4000), std::vector<float> (4000) };
    for (size_t i = 0; i < input[0].size(); ++i)
        input[0][i] = input[1][i] = (float) (0.3 * std::sin (0.01 * (double) i));
    // The helper has already removed the latency, so the output must equal the input exactly,
    // length included.
    EXPECT_EQ (limited (input, 48000.0, 0.9f, 256), input);
}

// Blocks shorter than a frame's window of peaks carry it over whole.
TEST (TruePeakLimiter, AnyBlockSplitGivesTheSameSamples)
{
    const auto input = intersampleOvers (3);
    // Each run builds a new limiter prepared for its own block size, so the equality also shows
    // that the prepared size does not alter the sound.
    const auto whole = limited (input, 44100.0, 0.8f, 4096);
    for (const auto block : { 1, 5, 18, 19, 37 })
        EXPECT_EQ (limited (input, 44100.0, 0.8f, block), whole) << "blocks of " << block;
}
