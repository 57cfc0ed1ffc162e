#pragma once

#include "DriveInput.h"
#include "MasteringNetwork.h"
#include "MidSideCorrection.h"
#include "shared/ParallelPair.h"
#include "SourceFrames.h"
#include "engine/analysis/LongTermSpectrum.h"
#include "engine/parameters/MasteringParameters.h"
#include "engine/processor/OfflineJobPlan.h"
#include "engine/processor/ProcessorTypeI.h"

#include <memory>
#include <optional>
#include <utility>

// The stages of one offline job, publishing progress in the processor's
// fields and stopping at the cancellation checks. Runs on the job's thread.
class OfflineMasteringChain
{
public:
    // A shaping, when given, corrects the normalised input before the
    // network, so that the limiters hold the peaks its boosts raise and the
    // LOUDNESS drive wins their loudness back. A drive input, when given, is
    // filled by the first run that has it, and later runs with the same
    // parameters and shaping but for the LOUDNESS drive start from it: the
    // same result, at a fraction of the work.
    OfflineMasteringChain (ProcessorTypeI& processor, const ParameterSet& parameters,
                           std::shared_ptr<const MidSideCorrection> shaping = nullptr,
                           std::shared_ptr<DriveInput> driveInput = nullptr,
                           NetworkSettings::BandSplit bandSplit = NetworkSettings::BandSplit::grouped);

    // False when the job was cancelled at one of its checks. The result is
    // aligned with the source: a sound at a source frame is at the same
    // moment in the master.
    bool run();

    // An unpublished result's buffer goes to the next pass of its search.
    ~OfflineMasteringChain();
    OfflineMasteringChain (const OfflineMasteringChain&) = delete;
    OfflineMasteringChain& operator= (const OfflineMasteringChain&) = delete;

    double sampleRate() const noexcept { return plan.procRate; }

    // Whether a run at another drive would start from a filled drive input.
    bool rerunsCheaply() const noexcept { return driveInput != nullptr && driveInput->isFilled(); }

    // The long-term spectrum of the processed range of a finished run;
    // nothing when it is silent.
    std::optional<LongTermSpectrum> processedSpectrum() const;

    // The integrated loudness of the processed range of a finished run, and
    // a gain applied to that range alone (the ceiling stage is linear, so a
    // master may be turned down after it).
    std::optional<double> processedLoudness() const;
    void scaleProcessedRange (float gain);

    // Makes a finished run the processor's processed track, with its rate
    // and range. Only this replaces them, so a cancel keeps the previous result.
    void publish();

private:
    bool resample();
    bool normalise();
    bool applyNetwork();
    // Resampling to the network, filling a drive input it was given.
    bool applyAllStages();
    bool applyStagesAfterDrive();
    // Runs the network over the fed frames a block at a time, `block` giving
    // the output of the frames from `fed` on, and moves it back into line.
    template <typename Block>
    bool runNetworkBlocks (Block&& block);
    bool shapeInput();
    bool removeDcOffset();
    bool truePeakOn() const noexcept { return parameters[MasteringParameter::truePeak] > 0.5f; }
    bool limitsTruePeaks() const noexcept { return truePeakOn() && options.truePeakMode == MasteringOptions::TruePeakMode::limit; }
    float ceilingGain() const;
    float detectPeak();
    void finalise (float peak);
    void limitTruePeaks();

    void enterStage (const char* name);
    void bumpProgress();
    void setProgress (float stageShare, float overallShare);
    bool cancelled() const;

    ProcessorTypeI& processor;
    const ParameterSet parameters;
    const MasteringOptions options;
    SourceFrames source;
    std::pair<double, double> range; // of the track, as fractions
    OfflineJobPlan plan;
    NetworkSettings networkSettings;
    MasteringNetwork network;
    std::shared_ptr<const MidSideCorrection> shaping;
    std::shared_ptr<DriveInput> driveInput;
    ParallelPair bothChannels;
    // The network is fed its latency's worth of frames past the range, so
    // that its output can be moved back into line with the source: the
    // resampled and normalised frames end here, at the latest at the track's end.
    int fedEnd = 0;
    IProcessor::BufferPtr output;
};
