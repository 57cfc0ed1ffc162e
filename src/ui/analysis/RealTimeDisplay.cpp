#include "RealTimeDisplay.h"

namespace Components::Modules
{
RealTimeDisplay::RealTimeDisplay()
{
    spectrum.setListener (this);
    loudnessMeter.prepare (sampleRate);
    addAndMakeVisible (spectrum);
    addAndMakeVisible (metering);
}

void RealTimeDisplay::pushAudio (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0)
        return;
    const auto* left = channels[0];
    const auto* right = channels[numChannels > 1 ? 1 : 0];
    for (int i = 0; i < numSamples; ++i)
        spectrum.pushSample ((left[i] + right[i]) * 0.5f);

    if (! busy.tryEnter())
        return;
    loudnessMeter.process (channels, numChannels, numSamples);
    metering.publish (loudnessMeter.momentaryLoudness, loudnessMeter.shortTermLoudness, loudnessMeter.integratedLoudness,
                      loudnessMeter.loudnessRange);
    busy.leave();
}

void RealTimeDisplay::setSampleRate (double newSampleRate)
{
    const SpinGate::Scope hold (busy);
    sampleRate = newSampleRate;
    loudnessMeter.prepare (newSampleRate);
    spectrum.sampleRate = newSampleRate;
}

void RealTimeDisplay::handleComponentEvent (NComponent* source, int code, void*)
{
    if (source != &metering || code != MeteringDisplay::resetCode)
        return;
    const SpinGate::Scope hold (busy);
    loudnessMeter.reset();
}

void RealTimeDisplay::resized()
{
    const auto half = (int) (getWidth() * 0.5 - 1.0);
    spectrum.setBounds (0, 0, half, getHeight());
    metering.setBounds (half + 2, 0, half, getHeight());
}

void RealTimeDisplay::visibilityChanged()
{
    spectrum.visibilityChanged();
}
}
