#include "TrackMeasurer.h"

void TrackMeasurer::measure (std::shared_ptr<const Buffer> track, juce::Range<int> frames, double rate)
{
    work.start ([track = std::move (track), frames, rate] (const std::atomic<bool>& stop)
                { return analyseTrack (*track, rate, frames, {}, &stop); });
}

void TrackMeasurer::measure (const juce::File& file)
{
    work.start ([file] (const std::atomic<bool>& stop) { return analyseAudioFile (file, &stop); });
}
