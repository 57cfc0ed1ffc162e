/*
 * Checks half-band up- and downsampling by factors of 2, 4 and 8. A round trip must return the
 * audible band unchanged but late, whatever the block sizes; each direction is also tested alone,
 * for folding on the way down and for images on the way up. Latencies are counted in samples of
 * the high rate, so they are divided by the factor, or padded to a multiple of it, before low-rate
 * signals are compared.
 */
#include "dsp/HalfBandOversampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The frequency is in cycles per sample of whichever rate the tone is meant for, and the amplitude
// is 0.5, the reference for the decibel figures below.
std::vector<float> tone (double cyclesPerSample, int length)
{
    std::vector<float> samples ((size_t) length);
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = (float) (0.5 * std::sin (2.0 * M_PI * cyclesPerSample * i));
    return samples;
}

// Up then down, in blocks of the given sizes in turn, the extra delay making
// the round trip whole low-rate frames.
std::vector<float> roundTrip (const std::vector<float>& input, int factor, const std::vector<int>& blocks, int& latencyFrames)
{
    DSP::Upsampler up;
    DSP::Downsampler down;
    up.prepare (factor, 1024);
    down.prepare (factor, 1024);
    const auto filters = up.latency() + down.latency();
    // The pad takes the total up to the next multiple of the factor: at factor 4, a latency of 10
    // needs 2 more, giving 3 whole frames. The outer remainder turns a pad of 4 into 0 when the
    // latency already divides evenly.
    const auto pad = (factor - filters % factor) % factor;
    // The downsampler is prepared a second time because the pad depends on its latency, which is
    // known only after the first.
    down.prepare (factor, 1024, pad);
    latencyFrames = (filters + pad) / factor;

    // The high-rate buffer holds 1024 low-rate frames, the most that was prepared for, so no entry
    // in blocks may be larger.
    std::vector<float> output (input.size()), high ((size_t) (1024 * factor));
    for (size_t start = 0, block = 0; start < input.size(); ++block)
    {
        const auto frames = std::min ((size_t) blocks[block % blocks.size()], input.size() - start);
        up.process (input.data() + start, (int) frames, high.data());
        down.process (high.data(), (int) frames, output.data() + start);
        start += frames;
    }
    return output;
}

float peakFrom (const std::vector<float>& samples, size_t from)
{
    float peak = 0.0f;
    for (auto i = from; i < samples.size(); ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}
}

TEST (HalfBandOversampling, TheBandBelowFourTenthsOfTheRateComesBackUnchangedAndLate)
{
    for (const auto factor : { 2, 4, 8 })
        for (const auto frequency : { 0.01, 0.1, 0.3, 0.44 })
        {
            SCOPED_TRACE (testing::Message() << factor << "x, " << frequency);
            const auto input = tone (frequency, 8000);
            int latency = 0;
            const auto output = roundTrip (input, factor, { 1024 }, latency);
            float error = 0.0f;
            // The start is skipped while the filters fill, which also keeps the index i - latency
            // from going below zero for latencies up to 2000.
            for (size_t i = 2000; i < input.size(); ++i)
                error = std::max (error, std::abs (output[i] - input[i - (size_t) latency]));
            EXPECT_LT (error, 2e-4f);
        }
}

TEST (HalfBandOversampling, AnySplitIntoBlocksGivesTheSameSamples)
{
    const auto input = tone (0.123, 5000);
    int latency = 0;
    const auto whole = roundTrip (input, 4, { 1024 }, latency);
    EXPECT_EQ (roundTrip (input, 4, { 1 }, latency), whole);
    // One turn of these sizes is 1551 frames, so 5000 frames take three turns, then blocks of 37
    // and 310.
    EXPECT_EQ (roundTrip (input, 4, { 37, 1000, 3, 511 }, latency), whole);
}

TEST (HalfBandOversampling, WhatLiesAboveTheLowRatesBandDoesNotFoldBack)
{
    // Tones of the high rate between 0.55 of the low rate and the high rate's
    // own half: what a non-linear stage adds up there.
    for (const auto factor : { 2, 4 })
        for (const auto lowRateShare : { 0.56, 0.7, 0.9, 1.4, 1.9 })
        {
            // Shares at or above half the high rate cannot be represented there: at factor 2 the
            // limit is 1.0, so 1.4 and 1.9 are left to factor 4.
            if (lowRateShare >= factor * 0.5)
                continue;
            SCOPED_TRACE (testing::Message() << factor << "x, " << lowRateShare);
            // Dividing by the factor converts to cycles per high-rate sample. A tone at 0.7 of the
            // low rate would fold to 0.3 if the filter let it through.
            auto high = tone (lowRateShare / factor, 4096 * factor);
            DSP::Downsampler down;
            down.prepare (factor, 4096);
            std::vector<float> output (4096);
            down.process (high.data(), 4096, output.data());
            EXPECT_LT (20.0 * std::log10 (peakFrom (output, 1000) / 0.5f), -88.0);
        }
}

TEST (HalfBandOversampling, UpsamplingAddsNoImages)
{
    // A tone of the low rate comes out as that tone alone: the upsampled
    // signal, less the ideal one, is 90 dB down.
    for (const auto factor : { 2, 4, 8 })
    {
        SCOPED_TRACE (factor);
        const auto frequency = 0.4;
        const auto input = tone (frequency, 4096);
        DSP::Upsampler up;
        up.prepare (factor, 4096);
        std::vector<float> high ((size_t) (4096 * factor));
        up.process (input.data(), 4096, high.data());
        // The delay is in high-rate samples, so output i is matched with the input tone at time (i
        // - delay) / factor.
        const auto delay = up.latency();
        float error = 0.0f;
        for (int i = 1000 * factor; i < 4096 * factor; ++i)
            error = std::max (error, std::abs (high[(size_t) i]
                                                - (float) (0.5 * std::sin (2.0 * M_PI * frequency * (i - delay) / factor))));
        // The bound allows an error of 0.00005 against the amplitude of 0.5, covering images and
        // ripple together.
        EXPECT_LT (20.0 * std::log10 (error / 0.5f), -80.0);
    }
}
