#pragma once

#include "BandBlock.h"
#include "BandPlan.h"

#include <array>
#include <vector>

// The band split as three filters per channel. Up to the band compressors
// the split is linear, so each group (low, mid, high) is one FIR whose taps
// are the gain-weighted differences of the lowpasses' taps, plus the delayed
// dry path for the high group. Same sound as the direct split at a fraction
// of the work, and no added latency. design allocates; the rest does not.
class GroupedBandSplitter
{
public:
    void design (const BandPlan& plan, int firLength, double sampleRate);

    // Recomputes the group taps; the histories are kept.
    void setGains (const BandPlan& plan);

    // Channels are independent and may run on different threads.
    void processChannel (int channel, const float* input, int frames, BandBlock& out) noexcept;

private:
    int length = 0;
    int lowpassCount = 11;
    std::vector<std::vector<float>> lowpassTaps;
    std::array<std::vector<float>, 3> groupTaps; // low, mid, high

    // The last `length` inputs, stored twice so that they always lie
    // contiguously, oldest first, from `position`.
    struct History
    {
        std::vector<float> samples;
        int position = 0;
    };
    std::array<History, 2> histories;
};
