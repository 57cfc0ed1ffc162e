#pragma once

#include "MasteringNetwork.h"

#include <array>
#include <vector>

// The mastering network on the playback, at the device's rate: the realtime
// settings (512-tap filters, no added latency), normalised input, no
// resampling, peak detection or ceiling gain. prepare allocates; process
// does not, and takes any block size by working in fixed chunks.
class RealtimeMasteringChain
{
public:
    static constexpr int chunkFrames = 512;

    // Filter histories and envelopes start at zero.
    void prepare (const ParameterSet& parameters, double sampleRate);

    // Only what changed between the two parameter sets is retuned, and the
    // histories are kept. prepareRetune makes the band split's new taps,
    // where allocating is allowed; retune swaps them in and sets the rest.
    struct Retuning
    {
        bool bandSplit = false;
        GroupedBandSplitter::Taps taps;
    };
    Retuning prepareRetune (const ParameterSet& previous, const ParameterSet& next) const;
    void retune (const ParameterSet& previous, const ParameterSet& next, Retuning& retuning) noexcept;

    // In place. Channels beyond the second pass unchanged; a single channel
    // is mastered as if both sides carried it. A gain that is not finite
    // leaves the block as it was.
    void process (float* const* channels, int numChannels, int numSamples, float robustPeak, float gain) noexcept;

private:
    MasteringNetwork network;
    std::vector<float> monoPartner;
};
