#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Noise added before integer conversion, in the ids the save screen's box uses.
enum class DitherType : int
{
    none = 1,
    rectangular = 2,
    triangular = 3,
    powR2 = 4
};

// Adds dither of one step at `bitDepth` to every sample, channel by channel.
// The generator starts from the same seed on every call, so the same track
// always gets the same noise.
void applyDither (juce::AudioBuffer<float>& buffer, DitherType type, int bitDepth, double sampleRate);
