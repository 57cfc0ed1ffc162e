#pragma once

#include "engine/analysis/TrackAnalysis.h"

// A track's figures as a waveform view shows them in its corner:
// "-9.6 LUFS  -0.3 dBTP  LRA 5.2".
juce::String loudnessFiguresText (const TrackAnalysis& analysis);

// The same in the diagnostic line's words: "-14.2 LUFS, true peak 0.3 dBTP,
// range 7.9 LU".
juce::String loudnessSentence (const TrackAnalysis& analysis);

// Whether the track goes over full scale between its samples.
bool hasInterSampleOvers (const TrackAnalysis& analysis);
