#pragma once

#include "FileNameFields.h"
#include "ProcessorListener.h"
#include "ProcessorStatus.h"
#include "SharedText.h"
#include "SpinGate.h"
#include "persistence/Preset.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>
#include <vector>

// The mastering processor as the rest of the program sees it. Loads and jobs
// run on detached worker threads that each hold a shared_ptr to it; screens
// poll the published fields instead of waiting.
class IProcessor
{
public:
    using Buffer = juce::AudioBuffer<float>;
    using BufferPtr = std::shared_ptr<Buffer>;

    IProcessor();
    virtual ~IProcessor() = default;

    virtual void process() = 0;
    virtual void cancel() {}
    virtual void processRealtime (const float** inputs, int numInputs, float** outputs, int numOutputs, int numSamples);
    virtual void updateRealtimeParameters() {}
    virtual void prepareRealtime (double sampleRate);

    // Decodes sourceFile into sourceBuffer. Refused while a job runs; a file
    // that cannot be decoded leaves the loaded track as it was.
    void loadFile();

    bool statusChangedSinceLastTick();
    bool progressChangedSinceLastTick();

    // Buffers are replaced whole; a reader on another thread takes its own
    // reference first, so the buffer outlives the read.
    BufferPtr getSourceBuffer() const { return std::atomic_load (&sourceBuffer); }
    BufferPtr getProcessedBuffer() const { return std::atomic_load (&processedBuffer); }
    void setSourceBuffer (BufferPtr buffer) { std::atomic_store (&sourceBuffer, std::move (buffer)); }
    void setProcessedBuffer (BufferPtr buffer) { std::atomic_store (&processedBuffer, std::move (buffer)); }

    bool processSelection = false;
    int sourceChannels = 0;
    int sourceLength = 0;
    std::atomic<int> mode { 0 };
    int stageCount = 13;
    std::atomic<float> stageProgress { 0.0f };
    std::atomic<float> stageFraction { 0.0f };
    SharedText stageName;
    std::atomic<int> stageIndex { 0 };
    std::atomic<int> progressCounter { 0 };
    int lastSeenProgress = 0;
    double selectionStart = 0.0;
    double selectionEnd = 1.0;
    double processedStart = 0.0;
    double processedEnd = 0.0;
    std::atomic<int> status { Idle };
    int lastSeenStatus = Idle;
    std::atomic<bool> statusChanged { false };
    ProcessorListener* listener = nullptr;
    float robustPeak = 0.0f;
    float robustPeakFraction = 0.00015f;
    float normalisationTarget = 0.92f;
    float normalisationGain = 0.0f;
    juce::String fileName;
    juce::String filePath;
    juce::String fileFolder;
    juce::String fileExtension;
    juce::String fileBaseName;
    std::shared_ptr<juce::File> sourceFile;
    juce::AudioFormatManager formatManager;
    double sourceSampleRate = 44100.0;
    double targetSampleRate = 44100.0;
    int presetCount = 0;
    std::vector<Preset> presets;
    std::atomic<bool> realtimeChainOn { true };
    SpinGate busy;

    // Why the last load did not replace the track, as a short phrase ("not a
    // decodable audio file"); empty after a good load.
    juce::String loadFailureReason;

protected:
    // Moves status to `next` unless a load or a job is under way, so the two
    // never overlap. Gives the status it replaced.
    bool claimStatus (ProcessorStatus next, int& previous);

    std::shared_ptr<Buffer> sourceBuffer;
    std::shared_ptr<Buffer> processedBuffer;

private:
    void announceStatus (int newStatus);
    bool decode (const juce::File& file);
};
