#pragma once

#include "MasteringNetwork.h"
#include "dsp/DcBlocker.h"

#include <array>
#include <vector>

// The mastering network on the playback, at the device's rate: the realtime
// settings (512-tap filters), normalised input, no resampling, peak
// detection or ceiling gain. prepare allocates; process does not, and takes
// any block size by working in fixed chunks.
class RealtimeMasteringChain
{
public:
    static constexpr int chunkFrames = 512;

    // Filter histories and envelopes start at zero. The plugin splits the
    // bands by partitioned convolution: the same sound to rounding, a
    // partition later, at a fraction of the cost.
    // Oversampling runs the output section's dynamics at 2 or 4 times the
    // rate, as the offline chain can; a DC offset, when asked, is taken out
    // ahead of the dynamics.
    void prepare (const ParameterSet& parameters, double sampleRate,
                  NetworkSettings::BandSplit split = NetworkSettings::BandSplit::grouped, int oversampling = 1,
                  bool removeDcOffset = false);

    // New parameters for a running chain, made in place by the thread that
    // runs it, at the block where they arrive: a few tens of microseconds, no
    // allocation. The histories and envelopes are kept.
    void retune (const ParameterSet& parameters) noexcept;

    // How late the output is: the network's filters and lookaheads.
    int latencyFrames() const noexcept { return network.latencyFrames(); }

    // In place. Channels beyond the second pass unchanged; a single channel
    // is mastered as if both sides carried it. A gain that is not finite
    // leaves the block as it was.
    void process (float* const* channels, int numChannels, int numSamples, float robustPeak, float gain) noexcept;

private:
    MasteringNetwork network;
    std::vector<float> monoPartner;
    bool removesDcOffset = false;
    std::array<DSP::DcBlocker, 2> dcBlockers;
};
