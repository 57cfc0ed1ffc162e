#pragma once

#include "engine/analysis/TrackMeasurement.h"

#include <string>

// How far `track` is from `reference`: its loudness (LU), its tone per
// octave band and its width (dB), each positive where the track has more.
std::string comparisonText (const MeasuredTrack& track, const MeasuredTrack& reference);
std::string comparisonJson (const MeasuredTrack& track, const MeasuredTrack& reference);
