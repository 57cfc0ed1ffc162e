#include "TruePeakLimiter.h"

#include "Lanes.h"

#include <algorithm>

namespace DSP
{
void TruePeakLimiter::prepare (double sampleRate, int maxBlockFrames)
{
    for (auto& up : reconstruction)
        up.prepare (oversampling, maxBlockFrames, BandEdge::close);
    reconstructed.assign (2 * (size_t) maxBlockFrames * (size_t) oversampling, 0.0f);
    peaks.assign ((size_t) (coveredFrames - 1) + (size_t) maxBlockFrames, 0.0f);
    framePeaks.assign ((size_t) maxBlockFrames, 0.0f);
    // Reconstructed sample 8m + r stands for the frame m + (r − latency) / 8:
    // the reconstruction `reach` frames either side of a frame is all in once
    // the frame is this late.
    peakDelay = reconstruction[0].latency() / oversampling + reach + 1;
    for (auto& line : delayed)
        line.prepare (peakDelay);
    limiter.prepare (sampleRate);
    reset();
}

void TruePeakLimiter::reset() noexcept
{
    for (auto& up : reconstruction)
        up.reset();
    for (auto& line : delayed)
        line.reset();
    std::fill (peaks.begin(), peaks.end(), 0.0f);
    limiter.reset();
}

void TruePeakLimiter::process (float* const* channels, int numChannels, int numSamples, float ceiling) noexcept
{
    const auto count = std::clamp (numChannels, 0, 2);
    if (count == 0 || numSamples <= 0)
        return;

    const auto stride = (size_t) (framePeaks.size() * oversampling);
    for (int c = 0; c < count; ++c)
        reconstruction[(size_t) c].process (channels[c], numSamples, reconstructed.data() + (size_t) c * stride);

    const auto held = coveredFrames - 1;
    auto* blockPeaks = peaks.data() + held;
    // A frame's peak over its reconstructed samples four at a time, as
    // std::max takes them, so that each comparison waits on one in four.
    const auto larger = [] (FloatLanes peak, const float* samples) { return largerOf (peak, magnitudeOf (lanesAt (samples))); };
    static_assert (oversampling == 8);
    for (int i = 0; i < numSamples; ++i)
    {
        FloatLanes peak {};
        for (int c = 0; c < count; ++c)
        {
            const auto* samples = reconstructed.data() + (size_t) c * stride + (size_t) i * oversampling;
            peak = larger (larger (peak, samples), samples + 4);
        }
        blockPeaks[i] = std::max (std::max (peak[0], peak[1]), std::max (peak[2], peak[3]));
    }
    // The largest over each frame's window, a frame back at a time over the
    // whole block.
    std::copy_n (peaks.data(), numSamples, framePeaks.data());
    for (int back = held - 1; back >= 0; --back)
        for (int i = 0; i < numSamples; ++i)
            framePeaks[(size_t) i] = std::max (framePeaks[(size_t) i], blockPeaks[i - back]);
    std::copy_n (blockPeaks + numSamples - held, held, peaks.data());
    for (int c = 0; c < count; ++c)
        delayed[(size_t) c].process (channels[c], numSamples);

    limiter.process (channels, count, numSamples, ceiling, framePeaks.data());
}
}
