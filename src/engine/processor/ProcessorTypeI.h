#pragma once

#include "IProcessor.h"
#include "engine/chain/RealtimeHost.h"
#include "engine/chain/RealtimeMasteringChain.h"
#include "engine/parameters/MasteringParameters.h"

#include <memory>

// The one concrete processor: the offline job and the realtime chain.
//
// The realtime chain runs in a realtime host, as the plugin's does:
// preparing (message thread) builds a chain for a new device rate or
// oversampling, and each block reads the parameters and retunes it in place
// when they have changed, keeping its histories and envelopes.
class ProcessorTypeI : public IProcessor
{
public:
    // Claims the processor and runs the job; nothing while a load or job runs.
    void process() override;

    // Runs the job a successful claimJob took. Worker thread.
    void runClaimedJob();

    void processRealtime (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) override;
    void prepareRealtime (double sampleRate) override;
    void updateRealtimeParameters() override;

    // The parameters the realtime chain was last told of (message thread).
    ParameterSet parameterSnapshot {};
    double realtimeSampleRate = 44100.0;
    int realtimeOversampling = 1;

private:
    double processedSampleRate = 44100.0;
    bool realtimePrepared = false;
    RealtimeHost<RealtimeMasteringChain> realtimeHost;
};
