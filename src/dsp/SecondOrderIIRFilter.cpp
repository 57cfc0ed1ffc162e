#include "SecondOrderIIRFilter.h"

#include <cmath>

SecondOrderIIRFilter::SecondOrderIIRFilter (double b0In, double b1In, double b2In, double a1In, double a2In)
    : b0 (b0In), b1 (b1In), b2 (b2In), a1 (a1In), a2 (a2In),
      activeB0 (b0In), activeB1 (b1In), activeB2 (b2In), activeA1 (a1In), activeA2 (a2In)
{
    const auto d = 1.0 + a1 + a2;
    const auto e = 1.0 - a1 + a2;
    const auto k = std::sqrt (d / e);
    q = k / ((2.0 - 2.0 * a2) / e);
    angle = std::atan (k);
    prototypeHighGain = (b0 - b1 + b2) / e;
    prototypeBandGain = (b0 - b2) / (1.0 - a2);
    prototypeLowGain = (b0 + b1 + b2) / d;
}

void SecondOrderIIRFilter::prepare (double sampleRate, int channelCount)
{
    numChannels = channelCount;
    z1.assign ((size_t) channelCount, 0.0);
    z2.assign ((size_t) channelCount, 0.0);

    if (sampleRate == 48000.0)
    {
        activeB0 = b0;
        activeB1 = b1;
        activeB2 = b2;
        activeA1 = a1;
        activeA2 = a2;
        return;
    }

    const auto k = std::tan (angle * 48000.0 / sampleRate);
    const auto h = 1.0 / (1.0 + k / q + k * k);
    activeB0 = (prototypeHighGain + k * prototypeBandGain / q + k * k * prototypeLowGain) * h;
    activeB1 = 2.0 * (k * k * prototypeLowGain - prototypeHighGain) * h;
    activeB2 = (prototypeHighGain - k * prototypeBandGain / q + k * k * prototypeLowGain) * h;
    activeA1 = 2.0 * (k * k - 1.0) * h;
    activeA2 = (1.0 - k / q + k * k) * h;
}

namespace
{
// One step of the direct form II section; outputs within ±1e-8 become 0.
struct Section
{
    double b0, b1, b2, a1, a2;

    float step (float x, double& s1, double& s2) const noexcept
    {
        const auto w = x - a1 * s1 - a2 * s2;
        const auto y = b1 * s1 + b0 * w + b2 * s2;
        s2 = s1;
        s1 = w;
        return (float) (std::abs (y) <= 1.0e-8 ? 0.0 : y);
    }
};
}

void SecondOrderIIRFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const Section section { activeB0, activeB1, activeB2, activeA1, activeA2 };
    const auto channels = std::min (buffer.getNumChannels(), numChannels);
    const auto frames = buffer.getNumSamples();

    // Two channels' recursions interleaved: each waits on its own last
    // output, so side by side they run in about the time of one.
    if (channels == 2)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        for (int i = 0; i < frames; ++i)
        {
            left[i] = section.step (left[i], z1[0], z2[0]);
            right[i] = section.step (right[i], z1[1], z2[1]);
        }
        return;
    }

    for (int c = 0; c < channels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        for (int i = 0; i < frames; ++i)
            samples[i] = section.step (samples[i], z1[(size_t) c], z2[(size_t) c]);
    }
}
