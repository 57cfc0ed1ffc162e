#pragma once

#include "engine/analysis/TrackMeasurement.h"

#include <memory>

// Why a measured track cannot serve as a reference (silent, shorter than a
// few seconds, mono), as a phrase, or empty.
juce::String unusableReference (const MeasuredTrack& reference);

struct ReferenceLoad
{
    std::shared_ptr<const MeasuredTrack> reference; // with its spectrum and loudness; null when refused
    juce::String problem;                           // why it was refused, as a phrase
};

// Measures `file` for mastering to it, or says why it cannot be a reference;
// keeps its samples when it is to be played.
ReferenceLoad loadReference (const juce::File& file, const std::atomic<bool>& interrupted,
                             const std::function<void (float)>& progress, bool keepSamples = false);
