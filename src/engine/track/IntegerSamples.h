#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Full-scale 32-bit integers for float samples, exactly as JUCE's writers
// convert them (−1 and below to the least, 1 and above to the greatest,
// NaN to 0, the rest rounded to nearest, ties to even), two at a time.
void floatsToIntegers (const float* samples, int* integers, int count) noexcept;

// writeFromAudioSampleBuffer with that conversion, for the first `frames`
// of `block`, through `room` (one vector per channel, any size); a writer
// of floats takes them as they are.
bool writeBlock (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& block, int frames, std::vector<std::vector<int>>& room);
