#pragma once

#include "TrackAnalysis.h"
#include "engine/track/TrackFormat.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

// A written file measured as a listener's player decodes it: a lossy one
// through decoders that take the encoder's delay and padding off (mpg123
// for MP3, opusfile for Opus, at 48 kHz). None when it cannot be read or
// `interrupted` turned true.
std::optional<TrackAnalysis> analyseDeliveredFile (const juce::File& file, TrackFormat format, const std::atomic<bool>* interrupted = nullptr);

// The ceiling that keeps a lossy file decoding under `ceilingDb`, when one
// mastered at `ceilingDb` decoded to `decodedTruePeakDbtp`: lower by what
// the codec added, and a tenth of a dB more, on the 0.01 dB grid.
double codecSafeCeiling (double ceilingDb, double decodedTruePeakDbtp);
