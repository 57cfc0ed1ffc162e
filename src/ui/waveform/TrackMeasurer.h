#pragma once

#include "engine/analysis/TrackAnalysis.h"
#include "shared/BackgroundWork.h"

#include <memory>

// Measures a track's loudness and peaks on a thread of its own, so that the
// waveform, PLAY and PROCESS never wait for it. A new measurement, forget()
// or destruction stops and joins the one under way.
class TrackMeasurer
{
public:
    using Buffer = juce::AudioBuffer<float>;

    // Measures `frames` of `track` at `rate`; the track is held until done.
    void measure (std::shared_ptr<const Buffer> track, juce::Range<int> frames, double rate);
    // Measures an audio file as it reads back.
    void measure (const juce::File& file);
    void forget() { work.forget(); }

    // The figures of a finished measurement, given once; nothing before.
    std::optional<TrackAnalysis> takeResult() { return work.takeResult(); }

private:
    BackgroundWork<TrackAnalysis> work;
};
