#pragma once

#include "BypassFade.h"
#include "RealtimeMasteringChain.h"
#include "dsp/CeilingLimiter.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The realtime chain as an insert on a host's bus. An input gain takes the
// place of the loaded track's normalisation; the bands are split by
// partitioned convolution; the output is turned to the ceiling, both gains
// moving smoothly, and a last limiter keeps every sample at or under it:
// CEILING is a promise to the mix bus. Bypass fades to the input delayed by
// the latency. prepare allocates; retune and process do not. A realtime host
// retunes it at the block where a change arrives, so automation lands where
// it is drawn.
class InsertMasteringChain
{
public:
    // Oversampling (1, 2 or 4) makes a clean insert: the output section's
    // dynamics at that multiple of the rate, a DC offset taken out ahead of
    // the dynamics.
    void prepare (const ParameterSet& parameters, float inputGainDb, double sampleRate, int oversampling = 1);

    int latencyFrames() const noexcept { return chain.latencyFrames() + ceilingLimiter.latencyFrames(); }

    void retune (const ParameterSet& parameters) noexcept { chain.retune (parameters); }

    // One or two channels in place, any number of frames, the output turned
    // to `ceilingDb`.
    void process (float* const* channels, int numChannels, int frames, float ceilingDb, float inputGainDb, bool bypassed) noexcept;

private:
    void processChunk (float* const* channels, int numChannels, int frames, bool bypassed) noexcept;

    RealtimeMasteringChain chain;
    DSP::CeilingLimiter ceilingLimiter;
    BypassFade bypassFade;
    float ceiling = 1.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> inputGain, ceilingGain;
};
