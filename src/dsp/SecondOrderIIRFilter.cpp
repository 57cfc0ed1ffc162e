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

void SecondOrderIIRFilter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channels = std::min (buffer.getNumChannels(), numChannels);
    for (int c = 0; c < channels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        auto& s1 = z1[(size_t) c];
        auto& s2 = z2[(size_t) c];

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto w = samples[i] - activeA1 * s1 - activeA2 * s2;
            auto y = activeB1 * s1 + activeB0 * w + activeB2 * s2;
            if (y >= -1.0e-8 && y <= 1.0e-8)
                y = 0.0;
            s2 = s1;
            s1 = w;
            samples[i] = (float) y;
        }
    }
}
