#pragma once

#include "LongTermSpectrum.h"
#include "TrackAnalysis.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// A track measured from its file.
struct MeasuredTrack
{
    TrackAnalysis analysis;
    std::optional<LongTermSpectrum> spectrum; // when asked for; none for a silent track
    juce::StringArray warnings;               // what the load's checks found in the file
    std::shared_ptr<juce::AudioBuffer<float>> samples; // when asked to be kept, for playing
    double sampleRate = 0.0;
};

struct TrackMeasurement
{
    std::optional<MeasuredTrack> track; // none when it failed or was interrupted
    juce::String failure;               // why it could not be measured, as a short phrase
};

// What a measurement takes besides the loudness and peaks.
struct MeasurementRequest
{
    bool spectrum = false;
    bool keepSamples = false;
};

// Measures `file` as it decodes, block by block, so that any length fits in
// a few megabytes; when its samples are kept, it is loaded whole as a track
// is. The load's own decoders, checks and repairs. `progress` hears the
// share decoded as it streams.
TrackMeasurement measureTrackFile (const juce::File& file, MeasurementRequest request, const std::atomic<bool>& interrupted,
                                   const std::function<void (float)>& progress);
