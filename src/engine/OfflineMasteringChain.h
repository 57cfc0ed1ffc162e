#pragma once

#include "MasteringNetwork.h"
#include "MasteringParameters.h"
#include "OfflineJobPlan.h"
#include "ProcessorTypeI.h"

// The stages of one offline job, publishing progress in the processor's
// fields and stopping at the cancellation checks. Runs on the job's thread.
class OfflineMasteringChain
{
public:
    OfflineMasteringChain (ProcessorTypeI& processor, const ParameterSet& parameters,
                           NetworkSettings::BandSplit bandSplit = NetworkSettings::BandSplit::grouped);

    // False when the job was cancelled at one of its checks.
    bool run();

private:
    bool resample();
    bool normalise();
    bool applyNetwork();
    float detectPeak();
    void finalise (float peak);

    void enterStage (const char* name);
    void bumpProgress();
    void setProgress (float stageShare, float overallShare);
    bool cancelled() const;

    ProcessorTypeI& processor;
    const ParameterSet parameters;
    const NetworkSettings::BandSplit bandSplit;
    const IProcessor::BufferPtr source;
    OfflineJobPlan plan;
    IProcessor::BufferPtr output;
};
