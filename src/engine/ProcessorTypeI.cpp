#include "ProcessorTypeI.h"

#include "OfflineMasteringChain.h"

ProcessorTypeI::ProcessorTypeI()
{
    bandGains.fill (1.0f);
}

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

    OfflineMasteringChain chain (*this, readMasteringParameters());
    if (chain.run())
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
