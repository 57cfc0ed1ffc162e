#include "RealtimeMasteringChain.h"

#include <cmath>

namespace
{
bool differs (const ParameterSet& a, const ParameterSet& b, MasteringParameter::Index index)
{
    return a[(size_t) index] != b[(size_t) index];
}

void normalise (float* samples, int count, float peak, float gain) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = std::clamp (samples[i], -peak, peak) * gain;
}
}

void RealtimeMasteringChain::prepare (const ParameterSet& parameters, double sampleRate)
{
    auto settings = NetworkSettings::forRealtime (sampleRate);
    settings.maxBlockFrames = chunkFrames;
    network.setUp (parameters, settings);
    monoPartner.assign ((size_t) chunkFrames, 0.0f);
}

RealtimeMasteringChain::Retuning RealtimeMasteringChain::prepareRetune (const ParameterSet& previous, const ParameterSet& next) const
{
    using namespace MasteringParameter;
    Retuning retuning;

    // The realtime filters are always 512 taps long: quality changes nothing here.
    const auto lowCutMoved = differs (previous, next, lowCut);
    retuning.bandSplit = lowCutMoved || differs (previous, next, lowGain) || differs (previous, next, bodyGain)
                         || differs (previous, next, clarity) || differs (previous, next, brightness);
    if (retuning.bandSplit)
        retuning.taps = network.bandSplitTapsFor (next, lowCutMoved);
    return retuning;
}

void RealtimeMasteringChain::retune (const ParameterSet& previous, const ParameterSet& next, Retuning& retuning) noexcept
{
    using namespace MasteringParameter;
    if (retuning.bandSplit)
        network.useBandSplitTaps (retuning.taps);
    if (differs (previous, next, compression))
        network.setCompressionRatios (next);
    if (differs (previous, next, loudness) || differs (previous, next, loudnessRelease))
        network.setLoudness (next);
    if (differs (previous, next, lowCutStereo))
        network.setUpMonoBassFilter (next);
}

void RealtimeMasteringChain::process (float* const* channels, int numChannels, int numSamples, float robustPeak,
                                      float gain) noexcept
{
    if (numChannels <= 0 || ! std::isfinite (gain) || ! (robustPeak > 0.0f))
        return;

    for (int done = 0; done < numSamples; done += chunkFrames)
    {
        const auto frames = std::min (chunkFrames, numSamples - done);
        auto* left = channels[0] + done;
        normalise (left, frames, robustPeak, gain);

        if (numChannels > 1)
        {
            auto* right = channels[1] + done;
            normalise (right, frames, robustPeak, gain);
            network.processBlock (left, right, frames);
        }
        else
        {
            std::copy (left, left + frames, monoPartner.data());
            network.processBlock (left, monoPartner.data(), frames);
        }
    }
}
