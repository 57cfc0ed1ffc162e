#include "TrackPlayer.h"

#include "AudioEngine.h"

#include <cmath>

namespace
{
// The cubic from y0 to y1 whose inner control points lie a third of a
// sample along the neighbouring slopes (Catmull-Rom): exact on straight
// lines. Extending the slopes over a whole sample instead would lift the
// treble by several dB and colour the comparison of A and B.
float interpolate (const float* samples, int last, double d) noexcept
{
    const auto i = (int) std::floor (d);
    const auto t = d - i;
    const auto at = [samples, last] (int index) { return samples[std::clamp (index, 0, last)]; };
    const auto y0 = at (i);
    if (t == 0.0)
        return y0;
    const auto y1 = at (i + 1);
    const auto c0 = y0 + (y1 - at (i - 1)) / 6.0f;
    const auto c1 = y1 - (at (i + 2) - y0) / 6.0f;
    const auto u = 1.0 - t;
    return (float) (u * u * u * y0 + 3.0 * u * u * t * c0 + 3.0 * u * t * t * c1 + t * t * t * y1);
}
}

double TrackPlayer::deviceRate() const
{
    return audioEngine != nullptr ? audioEngine->sampleRate.load() : 44100.0;
}

void TrackPlayer::fillBlock (float* const* outputs, int numChannels, int numSamples) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::clear (outputs[channel], numSamples);

    if (! busy.tryEnter())
        return;

    const auto* track = source.get();
    const auto length = track != nullptr ? track->getNumSamples() : 0;
    auto start = position.load();

    // The loop keeps playback inside its range: past either end it goes back
    // to the start of the range. The range is a stretch of the track, which
    // means nothing in the reference.
    if (loopEnabled.load() && length > 0 && ! sourceIsReference)
    {
        const auto s = length * loopStart.load();
        const auto e = length * loopEnd.load();
        if (e > s && (start >= e || start < s))
            start = s;
    }

    if (playState.load() == 1 && length > 1 && track->getNumChannels() > 0)
    {
        const auto ratio = bufferSampleRate / deviceRate();
        const auto last = length - 1;
        const auto gain = volume.load();
        // A change of the level gain moves across the block, without a click.
        const auto levelGain = levelGainOfSource();
        const auto levelStep = (levelGain - appliedLevelGain) / (float) numSamples;
        bool reachedEnd = false;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* samples = track->getReadPointer (std::min (channel, track->getNumChannels() - 1));
            auto* out = outputs[channel];
            for (int k = 0; k < numSamples; ++k)
            {
                const auto d = k * ratio + start;
                if (d > last - 1.0)
                {
                    reachedEnd = true;
                    break;
                }
                out[k] = (ratio == 1.0 ? samples[(int) (k + start)] : interpolate (samples, last, d)) * gain
                         * (appliedLevelGain + levelStep * (float) (k + 1));
            }
        }

        appliedLevelGain = levelGain;
        blockCounter.fetch_add (1);
        start = reachedEnd ? 0.0 : start + numSamples * ratio;
    }

    position = start;
    busy.leave();
}

void TrackPlayer::setSource (std::shared_ptr<Buffer> buffer, double rate)
{
    {
        const SpinGate::Scope hold (busy);
        position = position.load() * rate / bufferSampleRate;
        bufferSampleRate = rate;
        sourceIsProcessed = buffer != nullptr && processor != nullptr && buffer == processor->getProcessedBuffer();
        sourceIsReference = buffer != nullptr && buffer == reference;
        if (! sourceIsReference)
            reference.reset();
        std::swap (source, buffer);
    }
    // The previous buffer, if this held its last reference, is freed here,
    // on the message thread.
}

float TrackPlayer::levelGainOfSource() const noexcept
{
    if (sourceIsReference)
        return referenceGain.load();
    // In realtime mode the engine matches the chain off and on instead.
    if (! levelMatch.load() || (processor != nullptr && processor->mode.load() != 0))
        return 1.0f;
    return levelGains[sourceIsProcessed ? 1 : 0].load();
}

void TrackPlayer::setComparedLoudness (std::optional<double> loudnessA, std::optional<double> loudnessB)
{
    const auto bAboveA = loudnessA && loudnessB ? (float) (*loudnessB - *loudnessA) : 0.0f;
    levelGains[0] = juce::Decibels::decibelsToGain (std::min (0.0f, bAboveA));
    levelGains[1] = juce::Decibels::decibelsToGain (std::min (0.0f, -bAboveA));
}

bool TrackPlayer::isSource (const std::shared_ptr<Buffer>& buffer) const
{
    return source != nullptr && source == buffer;
}

int TrackPlayer::sourceLength() const
{
    return source != nullptr ? source->getNumSamples() : 0;
}

double TrackPlayer::positionFraction() const
{
    const auto length = sourceLength();
    return length > 0 ? position.load() / length : 0.0;
}

void TrackPlayer::seek (double fraction)
{
    const SpinGate::Scope hold (busy);
    position = juce::jlimit (0.0, 1.0, fraction) * (source != nullptr ? source->getNumSamples() : 0);
    blockCounter.fetch_add (1);
}

void TrackPlayer::setLoop (double start, double end)
{
    loopStart = std::min (start, end);
    loopEnd = std::max (start, end);
    loopEnabled = true;
}

void TrackPlayer::clearLoop()
{
    loopEnabled = false;
}

void TrackPlayer::setReferenceSource (std::shared_ptr<Buffer> track, double rate)
{
    reference = track;
    setSource (std::move (track), rate);
}

void TrackPlayer::release()
{
    playState = 0;
    setSource (nullptr, bufferSampleRate);
    setComparedLoudness ({}, {});
    seek (0.0);
}
