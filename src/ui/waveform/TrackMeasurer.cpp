#include "TrackMeasurer.h"

#include "engine/analysis/DeliveredTrack.h"

void TrackMeasurer::measure (std::shared_ptr<const Buffer> track, juce::Range<int> frames, double rate)
{
    work.start ([track = std::move (track), frames, rate] (const std::atomic<bool>& stop)
                { return analyseTrack (*track, rate, frames, {}, &stop); });
}

void TrackMeasurer::measure (const juce::File& file)
{
    // A saved file's name says its format; a lossy one is measured as it decodes.
    const auto format = trackFormatOfExtension (file.getFileExtension()).value_or (TrackFormat::wav);
    work.start ([file, format] (const std::atomic<bool>& stop) { return analyseDeliveredFile (file, format, &stop); });
}
