#include "Dither.h"

#include <cmath>

TrackDither::TrackDither (DitherType ditherType, int bitDepth, double sampleRate, int numChannels, int numSamples)
    : type (ditherType), step ((float) (1.0 / std::pow (2.0, bitDepth - 1)))
{
    std::mt19937 generator;
    // Drawn for every type, so each type sees the same sequence after it.
    auto walk = noise (generator);

    // Noise shaped into a band around 200 Hz, with no DC; fresh for each channel.
    Biquad bandpass;
    bandpass.type = Biquad::bandpass;
    bandpass.frequency = 200.0 / sampleRate;
    bandpass.q = 0.707;
    bandpass.peakGainDb = -12.0;
    bandpass.calculateCoefficients();

    // Each channel starts where the one before left the generator and the
    // walk; the last channel's noise is drawn only as it is added.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        if (channel > 0)
            skipChannel (generator, walk, numSamples);
        channels.push_back ({ generator, walk, bandpass });
    }
}

void TrackDither::skipChannel (std::mt19937& generator, float& walk, int numSamples) const
{
    if (type == DitherType::none)
        return;
    if (type != DitherType::triangular)
    {
        generator.discard ((unsigned long long) numSamples);
        return;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        const auto size = std::abs (noise (generator));
        walk = walk > 0.0f ? walk - size : walk + size;
    }
}

float TrackDither::noise (std::mt19937& generator) const
{
    return std::generate_canonical<float, 24> (generator) * 2.0f * step - step;
}

void TrackDither::apply (juce::AudioBuffer<float>& block)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto& state = channels[(size_t) channel];
        auto* samples = block.getWritePointer (channel);

        switch (type)
        {
            case DitherType::rectangular:
                for (int i = 0; i < block.getNumSamples(); ++i)
                    samples[i] += noise (state.generator);
                break;

            case DitherType::triangular:
                // A random walk pushed back towards zero: it never leaves one step.
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    const auto size = std::abs (noise (state.generator));
                    state.walk = state.walk > 0.0f ? state.walk - size : state.walk + size;
                    samples[i] += state.walk;
                }
                break;

            case DitherType::powR2:
                for (int i = 0; i < block.getNumSamples(); ++i)
                    samples[i] += (float) state.bandpass.processSample (noise (state.generator));
                break;

            case DitherType::none:
                break;
        }
    }
}
