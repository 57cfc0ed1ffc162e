#pragma once

#include "HandOver.h"
#include "IProcessor.h"
#include "engine/parameters/MasteringParameters.h"
#include "engine/chain/RealtimeMasteringChain.h"

#include <memory>

// The one concrete processor: the offline job and the realtime chain.
//
// The realtime chain belongs to the audio thread. Preparing and retuning
// (message thread) build a new chain or a retuning and hand it over without
// a lock; the audio thread puts it in place before its next block, so every
// block goes through one whole, consistent chain. A retuning keeps the
// chain's histories and envelopes; only a new device rate starts a new chain.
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

    // The parameters and rate of the chain last handed over (message thread).
    ParameterSet parameterSnapshot {};
    double realtimeSampleRate = 44100.0;

private:
    struct RealtimeChange
    {
        std::unique_ptr<RealtimeMasteringChain> chain; // a new chain, or
        RealtimeMasteringChain::Retuning retuning;     // new parameters for the one in use
    };

    double processedSampleRate = 44100.0;
    bool realtimePrepared = false;
    HandOver<RealtimeChange> realtimeChanges;
    std::unique_ptr<RealtimeMasteringChain> realtimeChain; // the audio thread's
};
