#pragma once

#include "LongTermSpectrum.h"
#include "TrackAnalysis.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>

// A track measured from its file.
struct MeasuredTrack
{
    TrackAnalysis analysis;
    std::optional<LongTermSpectrum> spectrum; // when asked for; none for a silent track
    juce::StringArray warnings;               // what the load's checks found in the file
};

struct TrackMeasurement
{
    std::optional<MeasuredTrack> track; // none when it failed or was interrupted
    juce::String failure;               // why it could not be measured, as a short phrase
};

// Measures `file` as it decodes, block by block, so that any length fits in
// a few megabytes, with its long-term spectrum when asked. The load's own
// decoders, checks and repairs. `progress` hears the share decoded.
TrackMeasurement measureTrackFile (const juce::File& file, bool withSpectrum, const std::atomic<bool>& interrupted,
                                   const std::function<void (float)>& progress);
