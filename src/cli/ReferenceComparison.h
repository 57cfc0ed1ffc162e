#pragma once

#include "engine/analysis/TonalBalance.h"
#include "engine/analysis/TrackAnalysis.h"

#include <optional>
#include <string>

// A track measured for a comparison with a reference.
struct MeasuredTrack
{
    TrackAnalysis analysis;
    std::optional<TonalBalance> balance;
};

// Why a measured track cannot serve as a reference (silent, shorter than
// a few seconds, mono), or nothing.
std::optional<std::string> unusableReference (const MeasuredTrack& reference);

// How far `track` is from `reference`: its loudness (LU), its tone per
// octave band and its width (dB), each positive where the track has more.
std::string comparisonText (const MeasuredTrack& track, const MeasuredTrack& reference);
std::string comparisonJson (const MeasuredTrack& track, const MeasuredTrack& reference);
