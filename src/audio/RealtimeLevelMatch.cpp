/*
 * Meters the block before and after the chain, moves a held difference towards the gap between the
 * two, and turns the louder side down by it.
 */
#include "RealtimeLevelMatch.h"

#include <algorithm>
#include <cmath>

void RealtimeLevelMatch::prepare (double sampleRate)
{
    rate = sampleRate;
    input.prepare (sampleRate);
    output.prepare (sampleRate);
    difference = 0.0f;
    appliedGain = 1.0f;
}

void RealtimeLevelMatch::measureInput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    input.process (channels, numChannels, numSamples);
}

void RealtimeLevelMatch::measureOutput (const float* const* channels, int numChannels, int numSamples) noexcept
{
    output.process (channels, numChannels, numSamples);
    const auto in = input.shortTermLoudness.load();
    const auto out = output.shortTermLoudness.load();
    // While the input is near silence or the output has no reading, the last difference holds.
    if (in < quietestMeasuredLufs || out <= LoudnessMeter::noMeasurement)
        return;
    // At 48000 Hz a block of 480 samples allows 3 * 480 / 48000 = 0.03 dB.
    const auto step = (float) (slewDbPerSecond * numSamples / rate);
    difference += std::clamp (out - in - difference, -step, step);
}

void RealtimeLevelMatch::apply (float* const* channels, int numChannels, int numSamples, bool chainOn) noexcept
{
    // With a difference of 4 the chain's side drops 4 dB and the other side stays; with -4 it is
    // the reverse, so the gain never exceeds 1.
    const auto turnDownDb = std::max (0.0f, chainOn ? difference : -difference);
    const auto gain = std::pow (10.0f, -turnDownDb / 20.0f);
    // A switch of side moves the gain across one block, without a click.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = channels[channel];
        if (gain == appliedGain)
            juce::FloatVectorOperations::multiply (samples, gain, numSamples);
        else
            for (int k = 0; k < numSamples; ++k)
                samples[k] *= appliedGain + (gain - appliedGain) * (float) (k + 1) / (float) numSamples;
    }
    // The ramp reaches this gain on its last sample, and the next block starts from it.
    appliedGain = gain;
}
