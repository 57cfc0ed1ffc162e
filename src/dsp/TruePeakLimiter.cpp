#include "TruePeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace DSP
{
void TruePeakLimiter::prepare (double sampleRate, int maxBlockFrames)
{
    for (auto& up : reconstruction)
        up.prepare (oversampling, maxBlockFrames, BandEdge::close);
    reconstructed.assign ((size_t) (2 * maxBlockFrames * oversampling), 0.0f);
    framePeaks.assign ((size_t) maxBlockFrames, 0.0f);
    // Reconstructed sample 8m + r stands for the frame m + (r − latency) / 8:
    // the reconstruction `reach` frames either side of a frame is all in once
    // the frame is this late.
    peakDelay = reconstruction[0].latency() / oversampling + reach + 1;
    for (auto& line : delayed)
        line.assign ((size_t) peakDelay, 0.0f);
    limiter.prepare (sampleRate);
    reset();
}

void TruePeakLimiter::reset() noexcept
{
    for (auto& up : reconstruction)
        up.reset();
    for (auto& line : delayed)
        std::fill (line.begin(), line.end(), 0.0f);
    recentPeaks.fill (0.0f);
    position = 0;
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

    for (int i = 0; i < numSamples; ++i)
    {
        auto peak = 0.0f;
        for (int c = 0; c < count; ++c)
        {
            const auto* samples = reconstructed.data() + (size_t) c * stride + (size_t) (i * oversampling);
            for (int r = 0; r < oversampling; ++r)
                peak = std::max (peak, std::abs (samples[r]));
        }
        recentPeaks[(size_t) (position % coveredFrames)] = peak;
        framePeaks[(size_t) i] = *std::max_element (recentPeaks.begin(), recentPeaks.end());

        const auto slot = (size_t) (position % peakDelay);
        for (int c = 0; c < count; ++c)
            std::swap (channels[c][i], delayed[(size_t) c][slot]);
        ++position;
    }
    // The position only selects ring slots: keep it small.
    position %= coveredFrames * peakDelay;

    limiter.process (channels, count, numSamples, ceiling, framePeaks.data());
}
}
