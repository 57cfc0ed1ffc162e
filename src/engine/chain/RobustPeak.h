#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The level that at most `fraction` of all samples reach, in steps of 1/400
// up to 2.0. Normalising to it ignores rare overs without a full sort.
float findRobustPeak (const juce::AudioBuffer<float>& buffer, float fraction);
