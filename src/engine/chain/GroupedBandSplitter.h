#pragma once

#include "BandBlock.h"
#include "BandPlan.h"
#include "dsp/FFTGroupConvolver.h"
#include "dsp/PartitionedConvolver.h"

#include <array>
#include <vector>

// The band split as three filters per channel. Up to the band compressors
// the split is linear, so each group (low, mid, high) is one FIR whose taps
// are the gain-weighted differences of the lowpasses' taps, plus the delayed
// dry path for the high group. Same sound as the direct split at a fraction
// of the work; by direct convolution no added latency, by partitioned
// convolution one partition. design allocates; the rest does not.
class GroupedBandSplitter
{
public:
    // How the three filters run. Offline blocks use whole hops: full hops of
    // firLength samples go through FFTs, the rest through direct
    // convolution. The realtime chain cannot wait for a hop: direct
    // convolution adds no latency, partitioned FFT convolution adds one
    // partition and costs a fraction, with the same output to rounding.
    enum class Convolution
    {
        direct,
        wholeHops,
        partitioned
    };
    static constexpr int partitionFrames = 128;
    // Whole hops of eight filter lengths: transforms of nine lengths keep
    // eight ninths of what they work out, where hops of one length keep
    // half, and a hop a power of two long divides the offline blocks.
    static constexpr int longHopFactor = 8;

    // Also takes the plan's band gains.
    void design (const BandPlan& plan, int firLength, double sampleRate, int maxBlockFrames, Convolution convolution);

    // What the split adds to the filters' own latency.
    int addedLatencyFrames() const noexcept { return convolution == Convolution::partitioned ? partitionFrames : 0; }

    // Recomputes the group taps; the histories are kept.
    void setGains (const BandPlan& plan);

    // New taps for a running split, made in place and free of allocation by
    // the audio thread that runs it: the histories are kept, so a retuned
    // split goes on without a gap.
    void retune (const BandPlan& plan) noexcept;

    // Up to maxBlockFrames frames. Channels are independent and may run on
    // different threads.
    void processChannel (int channel, const float* input, int frames, BandBlock& out) noexcept;

private:
    std::vector<std::vector<float>> designLowpasses (const BandPlan& plan) const;
    std::vector<float> designLowpass (double cutoffHz) const;
    void designLowpassInto (std::vector<float>& taps, double cutoffHz) const noexcept;
    std::array<std::vector<float>, 3> groupTapsFor (const BandPlan& plan, const std::vector<std::vector<float>>& lowpasses) const;
    void giveTapsToConvolvers() noexcept;
    void fillGroupTaps (const BandPlan& plan, const std::vector<std::vector<float>>& lowpasses,
                        std::array<std::vector<float>, 3>& groups) const noexcept;

    int length = 0;
    double rate = 44100.0;
    int lowpassCount = 11;
    Convolution convolution = Convolution::direct;
    std::vector<std::vector<float>> lowpassTaps;
    std::array<double, BandPlan::maxLowpasses> cutoffsHz {};
    std::array<std::vector<float>, 3> groupTaps; // low, mid, high

    // Per channel: the last `length` inputs, oldest first, followed by room
    // for a block, so that every output's window lies contiguously.
    struct Channel
    {
        std::vector<float> line;
        // Long hops while a block lasts, then hops of `length`; the last
        // few outputs directly.
        DSP::FFTGroupConvolver<3> longHops, convolver;
        DSP::PartitionedConvolver<3> partitioned;
    };
    std::array<Channel, 2> channels;
};
