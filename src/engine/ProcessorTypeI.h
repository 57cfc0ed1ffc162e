#pragma once

#include "IProcessor.h"
#include "MasteringParameters.h"

#include <array>

// The one concrete processor: the offline job and the realtime chain.
class ProcessorTypeI : public IProcessor
{
public:
    ProcessorTypeI();

    // Claims the processor and runs the job; nothing while a load or job runs.
    void process() override;

    // Runs the job a successful claimJob took. Worker thread.
    void runClaimedJob();

    std::array<float, masteringParameterCount> parameterSnapshot {};
    std::array<float, 12> bandGains {};
    double realtimeSampleRate = 44100.0;
    int realtimeBlockSize = 512;

private:
    double processedSampleRate = 44100.0;
};
