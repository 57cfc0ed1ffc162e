#pragma once

#include "IProcessor.h"
#include "engine/parameters/MasteringParameters.h"
#include "engine/chain/RealtimeMasteringChain.h"

#include <memory>

// The one concrete processor: the offline job and the realtime chain.
//
// The realtime chain is guarded by `busy`. Preparing and retuning do their
// allocating work on the caller's thread outside the gate and hold it only
// to swap; the audio thread tries the gate once and, when it is held, plays
// that block unprocessed.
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

    // The parameters the realtime chain was last tuned to.
    ParameterSet parameterSnapshot {};
    double realtimeSampleRate = 44100.0;

private:
    double processedSampleRate = 44100.0;
    std::unique_ptr<RealtimeMasteringChain> realtimeChain;
};
