#pragma once

#include "engine/processor/ProcessorTypeI.h"
#include "persistence/AlbumList.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// One track of an album as PROCESS ALBUM left it.
struct AlbumMaster
{
    juce::File source;
    juce::String title;                 // the name its file and its title tag take
    std::optional<double> sourceLufs;   // measured when the rule needs it
    std::optional<double> targetLufs;   // what it was mastered to
    double ceilingDb = 0.0;
    juce::File master;                  // the master, as floats, in the scratch folder; none when it failed
    double sampleRate = 0.0;
    juce::String failure;               // why it has no master, as a short phrase
    juce::String shortfall;             // why it fell short of its target, as a sentence
};

// What PROCESS ALBUM masters: each track with its own knobs, all with the
// same options and rate, under one loudness rule.
struct AlbumJob
{
    struct Track
    {
        juce::File source;
        ParameterSet parameters {};
    };
    std::vector<Track> tracks;
    AlbumList::Rule rule = AlbumList::Rule::albumGain;
    double targetLufs = -14.0;
    MasteringOptions options;
    double targetSampleRate = 0.0; // 0 keeps each track's own rate
};

// Masters an album's tracks one after another on a processor of its own,
// so the track on the main screen and its master stay as they are. The
// masters wait in a scratch folder of its own, removed with it, until they
// are saved: an album of an hour would not fit in memory.
class AlbumMastering
{
public:
    AlbumMastering();
    ~AlbumMastering();

    // Worker thread. Measures the sources first when the rule is album gain.
    // A track that cannot be read or mastered is reported and the others go
    // on; after `cancel`, what was not mastered yet has no master.
    std::vector<AlbumMaster> run (const AlbumJob& job);
    void cancel();

    // The share of the whole run done, 0 to 1, and the step it is at.
    float progress() const;
    std::string stage() const { return stageText.get(); }

    AlbumMastering (const AlbumMastering&) = delete;
    AlbumMastering& operator= (const AlbumMastering&) = delete;

private:
    void master (const AlbumJob& job, size_t index, AlbumMaster& result);

    std::shared_ptr<ProcessorTypeI> processor = std::make_shared<ProcessorTypeI>();
    juce::File scratch;
    std::atomic<bool> cancelled { false };
    // Progress in steps: a measurement counts one, a master `masterSteps`.
    std::atomic<float> stepsDone { 0.0f }, stepsInAll { 1.0f };
    std::atomic<bool> processorCounts { false };
    SharedText stageText;
};
