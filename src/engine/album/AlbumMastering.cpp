/*
 * Masters an album's tracks in turn with one processor, keeping each result as a float WAV in a
 * temporary folder. Under the album gain rule a first pass measures the sources and works out the
 * targets together; the second pass then loads, processes and stores each track that has not
 * failed. The results line up with the job's tracks, and a failure stays with its own entry.
 * Cancelling sets a flag that both passes test and also cancels the processor; progress is read
 * through atomics meanwhile.
 */
#include "AlbumMastering.h"

#include "engine/analysis/TrackMeasurement.h"
#include "engine/processor/AlbumGain.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

namespace
{
// Mastering a track takes about this many times as long as measuring it.
constexpr float masterSteps = 4.0f;

juce::String stepText (const char* step, size_t index, size_t count, const juce::File& source)
{
    return juce::String (step) + " " + juce::String ((int) index + 1) + " of " + juce::String ((int) count) + ": " + source.getFileName();
}

// Floats, as the master is: the save dithers from them as it would from memory.
bool writeScratch (const juce::AudioBuffer<float>& master, double sampleRate, const juce::File& file)
{
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) master.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream from here. With a null writer the pointer above still owns it, so
    // the stream is freed once either way.
    stream.release();
    return writer->writeFromAudioSampleBuffer (master, 0, master.getNumSamples()) && writer->flush();
}
}

AlbumMastering::AlbumMastering()
{
    // The tracks stay in their files; each job decodes its own again.
    processor->keepSourceInFile = true;
}

AlbumMastering::~AlbumMastering()
{
    if (scratch != juce::File())
        scratch.deleteRecursively();
}

void AlbumMastering::cancel()
{
    cancelled = true;
    processor->cancel();
}

float AlbumMastering::progress() const
{
    auto done = stepsDone.load();
    // For three tracks with album gain the run has 15 steps. With the measuring and the first
    // master done, 7 are complete; halfway through the third of five stages adds 4 * 2.5 / 5 = 2,
    // giving 9 / 15 = 0.6.
    if (processorCounts)
        done += masterSteps * (((float) processor->stageIndex.load() + processor->stageFraction.load()) / (float) std::max (1, processor->stageCount.load()));
    return std::clamp (done / stepsInAll.load(), 0.0f, 1.0f);
}

std::vector<AlbumMaster> AlbumMastering::run (const AlbumJob& job)
{
    cancelled = false;
    // Made when first needed, so that an app that never masters an album
    // makes none; made and named at once, so that two apps never share one.
    if (scratch == juce::File())
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora-album-XXXXXX").getFullPathName().toStdString();
        // mkdtemp replaces the X's in the pattern itself and creates the folder. If it fails,
        // scratch stays empty and each track that reaches mastering reports that.
        if (mkdtemp (pattern.data()) != nullptr)
            scratch = juce::File (pattern);
    }
    const auto albumGain = job.rule == AlbumList::Rule::albumGain;
    const auto count = job.tracks.size();
    stepsDone = 0.0f;
    // At least 1, since progress divides by it and an album may be empty.
    stepsInAll = std::max (1.0f, (float) count * (masterSteps + (albumGain ? 1.0f : 0.0f)));

    std::vector<AlbumMaster> results (count);
    for (size_t i = 0; i < count; ++i)
    {
        results[i].source = job.tracks[i].source;
        results[i].title = job.tracks[i].source.getFileNameWithoutExtension();
        results[i].ceilingDb = job.tracks[i].parameters[MasteringParameter::ceiling];
        results[i].targetLufs = job.targetLufs;
    }

    if (albumGain)
    {
        std::vector<std::optional<double>> loudness;
        for (size_t i = 0; i < count && ! cancelled; ++i)
        {
            stageText.set (stepText ("Measuring", i, count, job.tracks[i].source).toStdString());
            const auto done = stepsDone.load();
            // The callback adds its share to a fixed starting point; adding to stepsDone itself
            // would count earlier shares again.
            const auto measured = measureTrackFile (job.tracks[i].source, {}, cancelled, [this, done] (float share) { stepsDone = done + share; });
            stepsDone = done + 1.0f;
            if (! measured.track)
                results[i].failure = measured.failure.isNotEmpty() ? measured.failure : juce::String ("it could not be measured");
            results[i].sourceLufs = measured.track ? measured.track->analysis.integratedLufs : std::nullopt;
            // Unmeasured tracks add an empty entry, which keeps loudness and results aligned by
            // index.
            loudness.push_back (results[i].sourceLufs);
        }
        // A cancelled pass may have measured too few tracks for the targets to be matched by
        // index.
        if (cancelled)
            return results;
        const auto targets = albumTargets (loudness, job.targetLufs);
        for (size_t i = 0; i < count; ++i)
            results[i].targetLufs = targets[i];
    }

    for (size_t i = 0; i < count && ! cancelled; ++i)
    {
        if (results[i].failure.isEmpty())
            master (job, i, results[i]);
        // Counted for failed tracks too, so that the progress still adds up to the whole.
        stepsDone = stepsDone.load() + masterSteps;
    }
    return results;
}

void AlbumMastering::master (const AlbumJob& job, size_t index, AlbumMaster& result)
{
    if (scratch == juce::File())
    {
        result.failure = "no folder for its master could be made in "
                         + juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
        return;
    }
    stageText.set (stepText ("Mastering", index, job.tracks.size(), result.source).toStdString());
    processor->setSourceFile (std::make_shared<juce::File> (result.source));
    processor->loadFile();
    if (processor->status.load() != Loaded || processor->loadFailureReason.isNotEmpty())
    {
        result.failure = processor->loadFailureReason.isNotEmpty() ? processor->loadFailureReason : juce::String ("it could not be loaded");
        return;
    }

    // A cancel that came while the load claimed the processor is not lost.
    if (cancelled)
    {
        result.failure = "it was cancelled";
        return;
    }
    processor->targetSampleRate = job.targetSampleRate;
    processor->masteringOptions = job.options;
    processor->jobParameters = job.tracks[index].parameters;
    processor->targetLoudness = result.targetLufs;
    // The processor's stage figures describe this track's job only while process() runs; outside
    // it they may be left from the one before.
    processorCounts = true;
    processor->process();
    processorCounts = false;
    if (processor->status.load() != Processed)
    {
        result.failure = cancelled ? juce::String ("it was cancelled") : processor->jobFailureReason;
        return;
    }
    result.shortfall = processor->loudnessShortfall;
    auto track = processor->getProcessedTrack();
    const auto range = processedRange (*processor, *track.buffer);
    const auto file = scratch.getChildFile (juce::String ((int) index + 1) + ".wav");
    const auto kept = writeScratch (range, track.sampleRate, file);
    // Held until the next job otherwise: one master less in memory.
    processor->setProcessedBuffer (nullptr, track.sampleRate);
    if (! kept)
    {
        result.failure = "its master could not be kept in " + scratch.getFullPathName() + " (is the disk full?)";
        // A partly written file would only take up space that later tracks need.
        file.deleteFile();
        return;
    }
    // Set last, so that a result names a master only once the file has been written in full.
    result.master = file;
    result.sampleRate = track.sampleRate;
}
