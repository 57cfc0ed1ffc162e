#include "ProcessorTypeI.h"

#include "OfflineMasteringChain.h"

ProcessorTypeI::ProcessorTypeI()
{
    bandGains.fill (1.0f);
}

void ProcessorTypeI::cancel()
{
    cancelRequested = true;
}

void ProcessorTypeI::process()
{
    int previous = Idle;
    if (! claimStatus (Processing, previous))
        return;

    cancelRequested = false;
    busy.waitUntilFree();

    stageCount = 5;
    stageProgress = 0.0f;
    stageFraction = 0.0f;
    stageIndex = 0;

    OfflineMasteringChain chain (*this, readMasteringParameters());
    status = chain.run() ? Processed : Stopped;
}
