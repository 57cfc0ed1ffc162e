#include "Dither.h"

#include "dsp/Biquad.h"

#include <cmath>
#include <random>

void applyDither (juce::AudioBuffer<float>& buffer, DitherType type, int bitDepth, double sampleRate)
{
    const auto step = (float) (1.0 / std::pow (2.0, bitDepth - 1));
    std::mt19937 generator;
    const auto noise = [&generator, step] { return std::generate_canonical<float, 24> (generator) * 2.0f * step - step; };

    // Drawn for every type, so each type sees the same sequence after it.
    auto walk = noise();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        switch (type)
        {
            case DitherType::rectangular:
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    samples[i] += noise();
                break;

            case DitherType::triangular:
                // A random walk pushed back towards zero: it never leaves one step.
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto size = (float) std::abs ((double) noise());
                    walk = walk > 0.0f ? walk - size : walk + size;
                    samples[i] += walk;
                }
                break;

            case DitherType::powR2:
            {
                // Noise shaped into a band around 200 Hz, with no DC.
                Biquad bandpass;
                bandpass.type = Biquad::bandpass;
                bandpass.frequency = 200.0 / sampleRate;
                bandpass.q = 0.707;
                bandpass.peakGainDb = -12.0;
                bandpass.calculateCoefficients();
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    samples[i] += (float) bandpass.processSample (noise());
                break;
            }

            case DitherType::none:
                break;
        }
    }
}
