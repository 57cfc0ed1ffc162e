#include "TrackMeasurer.h"

TrackMeasurer::~TrackMeasurer()
{
    forget();
}

void TrackMeasurer::measure (std::shared_ptr<const Buffer> track, juce::Range<int> frames, double rate)
{
    start ([this, track = std::move (track), frames, rate] { return analyseTrack (*track, rate, frames, {}, &stopRequested); });
}

void TrackMeasurer::measure (const juce::File& file)
{
    start ([this, file] { return analyseAudioFile (file, &stopRequested); });
}

void TrackMeasurer::start (std::function<std::optional<TrackAnalysis>()> measurement)
{
    forget();
    stopRequested = false;
    worker = std::thread ([this, measurement = std::move (measurement)]
    {
        auto figures = measurement();
        const std::lock_guard<std::mutex> lock (resultLock);
        if (! stopRequested)
            result = std::move (figures);
    });
}

void TrackMeasurer::forget()
{
    stopRequested = true;
    if (worker.joinable())
        worker.join();
    const std::lock_guard<std::mutex> lock (resultLock);
    result.reset();
}

std::optional<TrackAnalysis> TrackMeasurer::takeResult()
{
    const std::lock_guard<std::mutex> lock (resultLock);
    return std::exchange (result, std::nullopt);
}
