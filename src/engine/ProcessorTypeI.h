#pragma once

#include "IProcessor.h"
#include "MasteringParameters.h"

#include <array>

// The one concrete processor: the offline job and the realtime chain.
class ProcessorTypeI : public IProcessor
{
public:
    ProcessorTypeI();

    void process() override;
    void cancel() override;

    std::array<float, masteringParameterCount> parameterSnapshot {};
    std::array<float, 12> bandGains {};
    double realtimeSampleRate = 44100.0;
    int realtimeBlockSize = 512;
    std::atomic<bool> cancelRequested { false };
};
