#pragma once

#include "TrackAnalysis.h"
#include "engine/track/TrackWriter.h"

#include <optional>

// A master written and measured as its listeners will hear it.
struct Delivery
{
    juce::Result written = juce::Result::ok(); // why it was not written
    std::optional<TrackAnalysis> analysis;     // the file as it decodes; none when not written or removed
    bool unreadable = false;                   // written, but it could not be read back, so it was removed
    double turnedDownDb = 0.0;                 // what `codecSafe` took off the master
    bool wasInterrupted = false;
};

// Writes `master` into `target` and reads it back. A file that cannot be
// read back is removed: it is no master to leave under its name. With
// `codecSafe`, a lossy file decoding over `ceilingDb` is turned down by the
// overshoot and a little more and encoded again, until it decodes under it;
// a round or two always do. `master` keeps the gain taken off.
Delivery deliverMaster (juce::AudioBuffer<float>& master, double sampleRate, const ExportSettings& settings, const juce::File& target,
                        bool codecSafe, double ceilingDb, const std::atomic<bool>* interrupted = nullptr);
