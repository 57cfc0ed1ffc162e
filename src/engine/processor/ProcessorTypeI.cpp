#include "ProcessorTypeI.h"

#include "engine/chain/OfflineMasteringChain.h"

#include <system_error>

void ProcessorTypeI::process()
{
    if (claimJob())
        runClaimedJob();
}

void ProcessorTypeI::runClaimedJob()
{
    busy.waitUntilFree();

    stageCount = 5;
    stageProgress = 0.0f;
    stageFraction = 0.0f;
    stageIndex = 0;

    jobFailureReason.clear();
    auto finished = false;
    try
    {
        OfflineMasteringChain chain (*this, readMasteringParameters());
        finished = chain.run();
    }
    catch (const std::bad_alloc&)
    {
        jobFailureReason = "there is not enough memory to process it";
    }
    catch (const std::system_error&)
    {
        // The job's second thread could not start.
        jobFailureReason = "there is not enough memory to start its threads";
    }

    if (finished)
    {
        processedSampleRate = targetSampleRate;
        announceStatus (Processed);
    }
    else
    {
        // The requested rate gives way to the rate of the result still shown.
        targetSampleRate = processedSampleRate;
        announceStatus (Stopped);
    }
}

void ProcessorTypeI::prepareRealtime (double sampleRate)
{
    const auto parameters = readMasteringParameters();
    auto fresh = std::make_unique<RealtimeMasteringChain>();
    fresh->prepare (parameters, sampleRate);
    {
        const SpinGate::Scope hold (busy);
        std::swap (realtimeChain, fresh);
        parameterSnapshot = parameters;
        realtimeSampleRate = sampleRate;
    }
    // The chain replaced, if any, is freed here, off the audio thread.
}

void ProcessorTypeI::updateRealtimeParameters()
{
    if (realtimeChain == nullptr)
        return;

    const auto next = readMasteringParameters();
    auto retuning = realtimeChain->prepareRetune (parameterSnapshot, next);
    {
        const SpinGate::Scope hold (busy);
        realtimeChain->retune (parameterSnapshot, next, retuning);
        parameterSnapshot = next;
    }
}

void ProcessorTypeI::processRealtime (const float* const*, int, float* const* outputs, int numOutputs, int numSamples)
{
    if (! busy.tryEnter())
        return;
    if (realtimeChain != nullptr && status.load() != Processing)
        realtimeChain->process (outputs, numOutputs, numSamples, robustPeak.load(), normalisationGain.load());
    busy.leave();
}
