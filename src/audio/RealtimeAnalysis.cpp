/*
 * Mixes each block to mono for the spectrum, then, if the gate is free, measures its loudness and
 * publishes the readings.
 */
#include "RealtimeAnalysis.h"

RealtimeAnalysis::RealtimeAnalysis()
{
    loudnessMeter.prepare (sampleRate);
}

void RealtimeAnalysis::pushAudio (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0)
        return;
    const auto* left = channels[0];
    // A mono block uses channel 0 twice, so the mix (x + x) * 0.5 stays x.
    const auto* right = channels[numChannels > 1 ? 1 : 0];
    for (int i = 0; i < numSamples; ++i)
        spectrum.pushSample ((left[i] + right[i]) * 0.5f);

    // A block that arrives while the meter is being prepared or reset misses the loudness
    // measurement but has already reached the spectrum.
    if (! busy.tryEnter())
        return;
    loudnessMeter.process (channels, numChannels, numSamples);
    readings.publish (loudnessMeter.momentaryLoudness, loudnessMeter.shortTermLoudness, loudnessMeter.integratedLoudness,
                      loudnessMeter.loudnessRange);
    busy.leave();
}

void RealtimeAnalysis::setSampleRate (double newSampleRate)
{
    const SpinGate::Scope hold (busy);
    sampleRate = newSampleRate;
    loudnessMeter.prepare (newSampleRate);
    spectrum.sampleRate = newSampleRate;
}

void RealtimeAnalysis::resetMeter()
{
    const SpinGate::Scope hold (busy);
    loudnessMeter.reset();
}
