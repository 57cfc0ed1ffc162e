#include "InsertMasteringChain.h"

#include <limits>

namespace
{
// Gains glide over this long: no zipper noise, and no lag a person hears.
constexpr double gainGlideSeconds = 0.05;
}

void InsertMasteringChain::prepare (const ParameterSet& parameters, float inputGainDb, double sampleRate, int oversampling)
{
    chain.prepare (parameters, sampleRate, NetworkSettings::BandSplit::partitioned, oversampling, oversampling > 1);
    ceilingLimiter.prepare (sampleRate);
    bypassFade.prepare (latencyFrames(), RealtimeMasteringChain::chunkFrames, sampleRate);

    ceiling = juce::Decibels::decibelsToGain (parameters[MasteringParameter::ceiling]);
    inputGain.reset (sampleRate, gainGlideSeconds);
    inputGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (inputGainDb));
    ceilingGain.reset (sampleRate, gainGlideSeconds);
    ceilingGain.setCurrentAndTargetValue (ceiling);
}

void InsertMasteringChain::process (float* const* channels, int numChannels, int frames, float ceilingDb, float inputGainDb,
                                    bool bypassed) noexcept
{
    ceiling = juce::Decibels::decibelsToGain (ceilingDb);
    inputGain.setTargetValue (juce::Decibels::decibelsToGain (inputGainDb));
    ceilingGain.setTargetValue (ceiling);

    // In chunks, so that the bypass fade's buffers keep a fixed size whatever block a host sends.
    const auto count = std::min (numChannels, 2);
    if (count <= 0)
        return;
    for (int done = 0; done < frames; done += RealtimeMasteringChain::chunkFrames)
    {
        float* chunk[] = { channels[0] + done, channels[count - 1] + done };
        processChunk (chunk, count, std::min (RealtimeMasteringChain::chunkFrames, frames - done), bypassed);
    }
}

void InsertMasteringChain::processChunk (float* const* channels, int numChannels, int frames, bool bypassed) noexcept
{
    bypassFade.takeInput (channels, numChannels, frames);

    // The chain runs while bypassed too, so that coming back finds it in step.
    juce::AudioBuffer<float> chunk (channels, numChannels, frames);
    inputGain.applyGain (chunk, frames);
    // The host's level takes the place of a track's robust peak: nothing is clipped.
    chain.process (channels, numChannels, frames, std::numeric_limits<float>::max(), 1.0f);
    ceilingGain.applyGain (chunk, frames);
    ceilingLimiter.process (channels, numChannels, frames, ceiling);

    bypassFade.mix (channels, numChannels, frames, bypassed);
}
