#include "MasteringPasses.h"

#include "LevelText.h"
#include "WatchedWork.h"
#include "engine/analysis/TrackAnalysis.h"

#include <cmath>

namespace
{
// Runs the job on a worker, as the app does, while this thread shows
// progress and watches for an interrupt.
IProcessor::BufferPtr runJob (const std::shared_ptr<ProcessorTypeI>& processor, const std::atomic<bool>& interrupted,
                              ProgressDisplay& progress)
{
    const auto ran = runWatched ([processor] { processor->process(); },
                                 [&]
                                 {
                                     if (interrupted)
                                         processor->cancel();
                                     progress.update (*processor);
                                 });
    progress.finish();
    if (! ran)
        processor->jobFailureReason = noThreadReason;
    return ran && processor->status.load() == Processed && ! interrupted ? processor->getProcessedBuffer() : nullptr;
}

float gainFor (double fromLufs, double toLufs)
{
    return (float) std::pow (10.0, (toLufs - fromLufs) / 20.0);
}
}

juce::AudioBuffer<float> processedRange (const IProcessor& processor, IProcessor::Buffer& track)
{
    const auto frames = processor.processedFrames (track.getNumSamples());
    return juce::AudioBuffer<float> (track.getArrayOfWritePointers(), track.getNumChannels(), frames.getStart(), frames.getLength());
}

MasteringPasses masterTowards (std::optional<double> targetLufs, const std::shared_ptr<ProcessorTypeI>& processor,
                               ParameterSet parameters, const std::atomic<bool>& interrupted, ProgressDisplay& progress)
{
    MasteringPasses result;
    const auto requestedRate = processor->targetSampleRate;
    const auto masterAt = [&] (float drive) -> std::optional<double>
    {
        parameters[MasteringParameter::loudness] = drive;
        writeMasteringParameters (parameters);
        processor->targetSampleRate = requestedRate;
        // The pass before this one is dropped first, unless kept as the
        // loudest so far: one extra track buffer at most.
        result.track.reset();
        processor->setProcessedBuffer (std::make_shared<IProcessor::Buffer>());
        result.track = runJob (processor, interrupted, progress);
        ++result.passes;
        // Only a loudness target needs the pass measured.
        if (result.track == nullptr || ! targetLufs)
            return std::nullopt;
        return integratedLoudnessOf (processedRange (*processor, *result.track), processor->targetSampleRate);
    };

    const auto chosenDrive = parameters[MasteringParameter::loudness];
    const auto chosen = masterAt (chosenDrive);
    if (! targetLufs || result.track == nullptr)
        return result;
    if (! chosen)
    {
        result.shortfall = "it is silent: no loudness to bring to " + formatLevel (*targetLufs, "LUFS");
        return result;
    }
    if (*chosen >= *targetLufs)
    {
        result.gain = gainFor (*chosen, *targetLufs);
        return result;
    }

    // Quieter than the target: find the least drive that reaches it.
    auto reached = masterAt (1.0f);
    if (result.track == nullptr)
        return result;
    if (! reached || *reached < *targetLufs)
    {
        result.shortfall = "the full LOUDNESS drive reaches " + (reached ? formatLevel (*reached, "LUFS") : std::string ("no loudness"))
                         + ", short of " + formatLevel (*targetLufs, "LUFS") + "; mastered at the full drive";
        return result;
    }

    // Within half a LU above the target the turn-down costs little; a few
    // halvings of the drive's interval get there.
    auto quiet = chosenDrive, loud = 1.0f;
    auto loudTrack = result.track;
    for (int step = 0; step < 6 && *reached - *targetLufs > 0.5; ++step)
    {
        const auto middle = 0.5f * (quiet + loud);
        const auto measured = masterAt (middle);
        if (result.track == nullptr)
            return result;
        if (measured && *measured >= *targetLufs)
        {
            loud = middle;
            reached = measured;
            loudTrack = result.track;
        }
        else
        {
            quiet = middle;
        }
    }
    result.track = loudTrack;
    result.gain = gainFor (*reached, *targetLufs);
    return result;
}
