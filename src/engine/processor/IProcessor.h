#pragma once

#include "engine/track/FileNameFields.h"
#include "MasteringOptions.h"
#include "ProcessorListener.h"
#include "ProcessorStatus.h"
#include "SharedText.h"
#include "shared/SpinGate.h"
#include "persistence/FileIdentity.h"
#include "persistence/Preset.h"
#include "engine/parameters/MasteringParameters.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct MeasuredTrack;

// The mastering processor as the rest of the program sees it. Loads and jobs
// run on worker threads that each hold a shared_ptr to it; screens poll the
// published fields instead of waiting.
class IProcessor : public PresetList
{
public:
    using Buffer = juce::AudioBuffer<float>;
    using BufferPtr = std::shared_ptr<Buffer>;

    IProcessor();
    virtual ~IProcessor() = default;

    virtual void process() = 0;
    // Asks the running load or job to stop at its next check.
    void cancel();
    virtual void processRealtime (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples);
    virtual void updateRealtimeParameters() {}
    virtual void prepareRealtime (double sampleRate);

    // Claims the processor for loading sourceFile and announces Loading.
    // False while a load or a job runs (status tells which); a screen calls
    // it on the message thread, so a refusal is known before a worker starts.
    bool claimLoad();

    // Decodes the file a successful claimLoad took. A file that cannot be
    // decoded leaves the loaded track as it was. Worker thread.
    void loadClaimedFile();

    // claimLoad and loadClaimedFile in one call; false when refused.
    bool loadFile();

    // A job claims the processor the same way: false while a load or job runs.
    bool claimJob();

    bool statusChangedSinceLastTick();
    bool progressChangedSinceLastTick();

    // Told of each status change until cleared; clearing waits for a call
    // in progress, so the listener may be destroyed right after.
    void setListener (ProcessorListener* newListener);

    // Buffers are replaced whole; a reader on another thread takes its own
    // reference first, so the buffer outlives the read. The processed track
    // is published with its rate as one, so no reader pairs a new track with
    // the rate of the one before.
    struct ProcessedTrack
    {
        BufferPtr buffer;
        double sampleRate = 44100.0;
    };
    BufferPtr getSourceBuffer() const { return std::atomic_load (&sourceBuffer); }
    ProcessedTrack getProcessedTrack() const { return *std::atomic_load (&processedTrack); }
    BufferPtr getProcessedBuffer() const { return getProcessedTrack().buffer; }
    void setSourceBuffer (BufferPtr buffer) { std::atomic_store (&sourceBuffer, std::move (buffer)); }
    void setProcessedBuffer (BufferPtr buffer, double sampleRate)
    {
        std::atomic_store (&processedTrack, std::make_shared<const ProcessedTrack> (ProcessedTrack { std::move (buffer), sampleRate }));
    }

    // The frames of a processed track of `length` frames that the last job
    // processed (all of them unless it processed a selection).
    juce::Range<int> processedFrames (int length) const;

    std::shared_ptr<juce::File> getSourceFile() const { return std::atomic_load (&sourceFile); }
    void setSourceFile (std::shared_ptr<juce::File> file) { std::atomic_store (&sourceFile, std::move (file)); }

    // The tool masters without holding the track: its load measures the
    // track as it decodes and keeps no samples (the source buffer stays
    // empty), and each job decodes the file again. The app keeps the track
    // for A and B. Set before loading.
    bool keepSourceInFile = false;
    // The kept file as its load found it, so that a job reads that content or none.
    std::optional<FileStamp> sourceStamp;

    std::atomic<bool> processSelection { false };
    int sourceChannels = 0;
    int sourceLength = 0;
    std::atomic<int> mode { 0 };
    std::atomic<int> stageCount { 13 };
    std::atomic<float> stageProgress { 0.0f };
    std::atomic<float> stageFraction { 0.0f };
    SharedText stageName;
    std::atomic<int> stageIndex { 0 };
    std::atomic<int> progressCounter { 0 };
    int lastSeenProgress = 0;
    std::atomic<double> selectionStart { 0.0 };
    std::atomic<double> selectionEnd { 1.0 };
    std::atomic<double> processedStart { 0.0 };
    std::atomic<double> processedEnd { 0.0 };
    std::atomic<int> status { Idle };
    int lastSeenStatus = Idle;
    std::atomic<bool> statusChanged { false };
    std::atomic<float> robustPeak { 0.0f };
    float robustPeakFraction = 0.00015f;
    float normalisationTarget = 0.92f;
    std::atomic<float> normalisationGain { 0.0f };
    juce::String fileName;
    juce::String filePath;
    juce::String fileFolder;
    juce::String fileExtension;
    juce::String fileBaseName;
    double sourceSampleRate = 44100.0;
    double targetSampleRate = 44100.0;
    std::atomic<bool> realtimeChainOn { true };
    std::atomic<bool> cancelRequested { false };
    // Held by a realtime block while the chain runs; a job waits for it to be free.
    SpinGate busy;

    // Why the last load did not replace the track, as a short phrase ("it is
    // a folder"); empty after a good load.
    juce::String loadFailureReason;

    // The knobs, ceiling and TRUE PEAK a job masters with; none takes the
    // controls' as they are when it starts. Set before the job is claimed.
    std::optional<ParameterSet> jobParameters;
    // The integrated loudness a job brings its processed range to; none
    // leaves the chain as it is. Set before the job is claimed.
    std::optional<double> targetLoudness;
    // Oversampling, the true-peak limiter and DC removal for jobs. Set
    // before the job is claimed.
    MasteringOptions masteringOptions;
    // A reference the job masters to (its tonal balance and width, and its
    // loudness unless targetLoudness says otherwise); none masters as
    // usual. Set before the job is claimed.
    std::shared_ptr<const MeasuredTrack> reference;
    // The pass a job is in (a loudness search masters more than once), and
    // why the last job's search fell short of its target, as a sentence, or
    // empty; written by the job before it announces its status.
    std::atomic<int> loudnessPass { 0 };
    juce::String loudnessShortfall;

    // Why the last job stopped without being cancelled, as a short phrase;
    // empty after a finished or cancelled job. Written by the job before it
    // announces Stopped, read after.
    juce::String jobFailureReason;

    // What a good load had to mend or found odd in the file, and what that
    // means for mastering it, as short sentences; written by the loader
    // before it announces the status, read after it.
    juce::StringArray loadWarnings;
    juce::StringArray masteringWarnings;

protected:
    void announceStatus (int newStatus);

    std::shared_ptr<Buffer> sourceBuffer;
    std::shared_ptr<const ProcessedTrack> processedTrack;

private:
    // Moves status to `next` unless a load or a job is under way, so the two
    // never overlap. Gives the status it replaced.
    bool claimStatus (ProcessorStatus next, int& previous);
    bool decode (const juce::File& file);

    std::shared_ptr<juce::File> sourceFile;
    int statusBeforeLoad = Idle;
    std::mutex listenerLock;
    ProcessorListener* listener = nullptr;
};

// The processed range of `track` alone, sharing its samples: what is
// measured and written, a selection without the silence around it.
juce::AudioBuffer<float> processedRange (const IProcessor& processor, IProcessor::Buffer& track);
