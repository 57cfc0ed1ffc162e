/*
 * Runs one mastering job on the shared processor and collects its outcome. masterTowards stores
 * the parameters and the target, runJob waits for the worker to end, and only then are the pass
 * count and shortfall read.
 */
#include "MasteringPasses.h"

#include "WatchedWork.h"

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
    // A buffer is handed over only if the worker ran, the job reached Processed and no interrupt
    // came, even a late one; otherwise the track is null.
    return ran && processor->status.load() == Processed && ! interrupted ? processor->getProcessedBuffer() : nullptr;
}
}

MasteringPasses masterTowards (std::optional<double> targetLufs, const std::shared_ptr<ProcessorTypeI>& processor,
                               const ParameterSet& parameters, const std::atomic<bool>& interrupted, ProgressDisplay& progress)
{
    processor->jobParameters = parameters;
    // Assigned even when empty, so that an earlier input's target does not carry over.
    processor->targetLoudness = targetLufs;
    MasteringPasses result;
    result.track = runJob (processor, interrupted, progress);
    result.passes = processor->loudnessPass.load();
    if (processor->loudnessShortfall.isNotEmpty())
        result.shortfall = processor->loudnessShortfall.toStdString();
    return result;
}
