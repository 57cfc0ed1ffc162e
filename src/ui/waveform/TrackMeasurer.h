#pragma once

#include "engine/analysis/TrackAnalysis.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Measures a track's loudness and peaks on a thread of its own, so that the
// waveform, PLAY and PROCESS never wait for it. A new measurement, forget()
// or destruction stops and joins the one under way.
class TrackMeasurer
{
public:
    using Buffer = juce::AudioBuffer<float>;

    TrackMeasurer() = default;
    ~TrackMeasurer();

    // Measures `frames` of `track` at `rate`; the track is held until done.
    void measure (std::shared_ptr<const Buffer> track, juce::Range<int> frames, double rate);
    // Measures an audio file as it reads back.
    void measure (const juce::File& file);
    void forget();

    // The figures of a finished measurement, given once; nothing before.
    std::optional<TrackAnalysis> takeResult();

    TrackMeasurer (const TrackMeasurer&) = delete;
    TrackMeasurer& operator= (const TrackMeasurer&) = delete;

private:
    void start (std::function<std::optional<TrackAnalysis>()> measurement);

    std::thread worker;
    std::atomic<bool> stopRequested { false };
    std::mutex resultLock;
    std::optional<TrackAnalysis> result;
};
