#pragma once

#include "CeilingLimiter.h"
#include "HalfBandOversampling.h"

#include <array>
#include <vector>

namespace DSP
{
// Keeps the band-limited reconstruction of two channels, not only their
// samples, at or under a ceiling, with CeilingLimiter's smooth gain: each
// frame is held to what the 8× reconstruction reaches a few frames either
// side of it. Loudness is kept where turning the whole signal down would
// lose it. The reconstruction is flat to 0.49 of the rate: what lies above,
// where recordings hold next to nothing, it does not see. prepare
// allocates; process does not.
class TruePeakLimiter
{
public:
    static constexpr int oversampling = 8;

    void prepare (double sampleRate, int maxBlockFrames);
    void reset() noexcept;

    int latencyFrames() const noexcept { return peakDelay + limiter.latencyFrames(); }

    // In place, one or two channels, at most maxBlockFrames; `ceiling` is a linear gain above zero.
    void process (float* const* channels, int numChannels, int numSamples, float ceiling) noexcept;

private:
    // A frame is held to the reconstruction this many frames either side of
    // it: the gain, flat there, then changes too slowly beyond to lift a crest.
    static constexpr int reach = 8;
    static constexpr int coveredFrames = 2 * reach + 3;

    std::array<Upsampler, 2> reconstruction;
    // Each frame's peak of the reconstruction, after those of the frames
    // before the block that its window still covers.
    std::vector<float> reconstructed, peaks, framePeaks;
    int peakDelay = 0;
    std::array<SampleDelay, 2> delayed;
    CeilingLimiter limiter;
};
}
