/*
 * Each block is worked through in place, in chunks of at most 512 frames: clamp and scale, take
 * out DC if asked, then pass a pair of sides to the network. prepare must run before process,
 * because it sets up the network and sizes the buffer a mono track needs for its second side.
 * retune may follow between blocks and leaves that buffer alone.
 */
#include "RealtimeMasteringChain.h"

#include <cmath>

namespace
{
void normalise (float* samples, int count, float peak, float gain) noexcept
{
    // Clamping comes before the gain, so no number ends beyond peak * gain: with a peak of 0.5 and
    // a gain of 1.8, a sample of 0.7 becomes 0.9.
    for (int i = 0; i < count; ++i)
        samples[i] = std::clamp (samples[i], -peak, peak) * gain;
}
}

void RealtimeMasteringChain::prepare (const ParameterSet& parameters, double sampleRate, NetworkSettings::BandSplit split,
                                      int oversampling, bool removeDcOffset)
{
    auto settings = NetworkSettings::forRealtime (sampleRate, split);
    settings.maxBlockFrames = chunkFrames;
    settings.oversampling = oversampling;
    removesDcOffset = removeDcOffset;
    for (auto& blocker : dcBlockers)
        blocker.prepare (sampleRate);
    network.setUp (parameters, settings);
    monoPartner.assign ((size_t) chunkFrames, 0.0f);
}

void RealtimeMasteringChain::retune (const ParameterSet& parameters) noexcept
{
    network.retuneBandSplit (parameters);
    network.setCompressionRatios (parameters);
    network.setLoudness (parameters);
    network.setUpMonoBassFilter (parameters);
}

void RealtimeMasteringChain::process (float* const* channels, int numChannels, int numSamples, float robustPeak,
                                      float gain) noexcept
{
    // Written as a negated comparison so that a NaN peak is turned away too.
    if (numChannels <= 0 || ! std::isfinite (gain) || ! (robustPeak > 0.0f))
        return;

    for (int done = 0; done < numSamples; done += chunkFrames)
    {
        const auto frames = std::min (chunkFrames, numSamples - done);
        auto* left = channels[0] + done;
        normalise (left, frames, robustPeak, gain);
        if (removesDcOffset)
            dcBlockers[0].process (left, frames);

        if (numChannels > 1)
        {
            auto* right = channels[1] + done;
            normalise (right, frames, robustPeak, gain);
            if (removesDcOffset)
                dcBlockers[1].process (right, frames);
            network.processBlock (left, right, frames);
        }
        else
        {
            // The copy is taken after normalising and DC removal, so both sides enter the network
            // equal.
            std::copy (left, left + frames, monoPartner.data());
            network.processBlock (left, monoPartner.data(), frames);
        }
    }
}
