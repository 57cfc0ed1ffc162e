#include "TrackMeasurement.h"

#include "engine/track/SampleRepair.h"
#include "engine/track/TrackDecoder.h"
#include "engine/track/TrackDecoding.h"

namespace
{
// Appends a block to a growing track, doubling its room when it is full.
void append (juce::AudioBuffer<float>& track, int& length, const juce::AudioBuffer<float>& block, int frames)
{
    if (length + frames > track.getNumSamples())
        track.setSize (track.getNumChannels(), std::max (2 * track.getNumSamples(), length + frames), true, false, true);
    for (int channel = 0; channel < track.getNumChannels(); ++channel)
        track.copyFrom (channel, length, block, channel, 0, frames);
    length += frames;
}
}

TrackMeasurement measureTrackFile (const juce::File& file, MeasurementRequest request, const std::atomic<bool>& interrupted,
                                   const std::function<void (float)>& progress)
{
    TrackMeasurement measurement;
    if (measurement.failure = whyItCannotBeRead (file); measurement.failure.isNotEmpty())
        return measurement;

    std::optional<TrackAnalyser> analyser;
    std::optional<LongTermSpectrumMeter> spectrum;
    std::shared_ptr<juce::AudioBuffer<float>> kept;
    int keptLength = 0;
    double rate = 0.0;
    juce::int64 expected = 1, decoded = 0;
    SampleScan samples;
    const auto track = streamTrack (
        file, interrupted,
        [&] (const TrackDecoder& decoder)
        {
            analyser.emplace (decoder.sampleRate, decoder.channels);
            if (request.spectrum)
                spectrum.emplace (decoder.sampleRate);
            // Room for what the header promises, up to ten minutes: a header
            // may lie, and the track grows as it decodes anyway.
            const auto room = std::clamp<juce::int64> (decoder.expectedLength, 1, (juce::int64) (decoder.sampleRate * 600));
            if (request.keepSamples)
                kept = std::make_shared<juce::AudioBuffer<float>> (decoder.channels, (int) room);
            rate = decoder.sampleRate;
            expected = std::max<juce::int64> (1, decoder.expectedLength);
        },
        [&] (juce::AudioBuffer<float>& block, int frames)
        {
            const auto scan = repairAndMeasure (block, frames);
            samples.replaced += scan.replaced;
            samples.peak = std::max (samples.peak, scan.peak);
            analyser->add (block, 0, frames);
            if (spectrum)
                spectrum->add (block.getReadPointer (0), block.getReadPointer (std::min (1, block.getNumChannels() - 1)), frames);
            if (kept != nullptr)
                append (*kept, keptLength, block, frames);
            decoded += frames;
            progress (std::min (1.0f, (float) decoded / (float) expected));
        });
    if (track.failure.isNotEmpty() || interrupted)
    {
        measurement.failure = track.failure;
        return measurement;
    }

    auto warnings = track.warnings;
    warnings.addArray (contentWarnings (samples, track.channels));
    if (kept != nullptr)
        kept->setSize (kept->getNumChannels(), keptLength, true, false, true);
    measurement.track = MeasuredTrack { analyser->result(), spectrum ? spectrum->result() : std::nullopt, warnings, kept, rate };
    return measurement;
}
