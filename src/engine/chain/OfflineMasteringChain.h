#pragma once

#include "MasteringNetwork.h"
#include "engine/parameters/MasteringParameters.h"
#include "engine/processor/OfflineJobPlan.h"
#include "engine/processor/ProcessorTypeI.h"

#include <utility>

// The stages of one offline job, publishing progress in the processor's
// fields and stopping at the cancellation checks. Runs on the job's thread.
class OfflineMasteringChain
{
public:
    OfflineMasteringChain (ProcessorTypeI& processor, const ParameterSet& parameters,
                           NetworkSettings::BandSplit bandSplit = NetworkSettings::BandSplit::grouped);

    // False when the job was cancelled at one of its checks. Only a finished
    // job replaces the processed track, its rate and its range, so a cancel
    // keeps the previous result. The result is aligned with the source: a
    // sound at a source frame is at the same moment in the master.
    bool run();

private:
    bool resample();
    bool normalise();
    bool applyNetwork();
    float detectPeak();
    void finalise (float peak);
    void publish();

    void enterStage (const char* name);
    void bumpProgress();
    void setProgress (float stageShare, float overallShare);
    bool cancelled() const;

    ProcessorTypeI& processor;
    const ParameterSet parameters;
    const IProcessor::BufferPtr source;
    std::pair<double, double> range; // of the track, as fractions
    OfflineJobPlan plan;
    NetworkSettings networkSettings;
    MasteringNetwork network;
    // The network is fed its latency's worth of frames past the range, so
    // that its output can be moved back into line with the source: the
    // resampled and normalised frames end here, at the latest at the track's end.
    int fedEnd = 0;
    IProcessor::BufferPtr output;
};
