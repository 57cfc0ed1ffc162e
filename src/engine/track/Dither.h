#pragma once

#include "dsp/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <random>
#include <vector>

// Noise added before integer conversion, in the ids the save screen's box uses.
enum class DitherType : int
{
    none = 1,
    rectangular = 2,
    triangular = 3,
    powR2 = 4
};

// Dither of one step at `bitDepth` for a whole track, added block by block.
// The noise is the one the track would get channel by channel in one pass:
// one generator from a fixed seed, the first channel's samples drawn before
// the second's, and a triangular walk carried from one channel to the next.
// So the same track always gets the same noise, whatever the block sizes.
class TrackDither
{
public:
    TrackDither (DitherType type, int bitDepth, double sampleRate, int numChannels, int numSamples);

    // Adds the noise of the next `block.getNumSamples()` frames of every channel.
    void apply (juce::AudioBuffer<float>& block);

private:
    struct ChannelNoise
    {
        std::mt19937 generator;
        float walk;
        Biquad bandpass;
    };

    float noise (std::mt19937& generator) const;
    // Draws what one channel of numSamples would, without adding it anywhere.
    void skipChannel (std::mt19937& generator, float& walk, int numSamples) const;

    DitherType type;
    float step;
    std::vector<ChannelNoise> channels;
};
