#pragma once

#include "shared/HandOver.h"
#include "IProcessor.h"
#include "engine/parameters/MasteringParameters.h"
#include "engine/chain/RealtimeMasteringChain.h"

#include <memory>

// The one concrete processor: the offline job and the realtime chain.
//
// The realtime chain belongs to the audio thread. Preparing (message
// thread) builds a chain for a new device rate and hands it over without a
// lock; the audio thread puts it in place before its next block. Parameter
// changes need no hand-over: each block reads the parameters and, when they
// have changed, retunes the chain in place, without allocating, keeping its
// histories and envelopes, as the plugin does.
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
    struct PreparedChain
    {
        std::unique_ptr<RealtimeMasteringChain> chain;
        ParameterSet parameters {}; // it was prepared with
    };

    double processedSampleRate = 44100.0;
    bool realtimePrepared = false;
    HandOver<PreparedChain> preparedChains;
    // The audio thread's: the chain and the parameters it is tuned to.
    std::unique_ptr<RealtimeMasteringChain> realtimeChain;
    ParameterSet realtimeTuning {};
};
