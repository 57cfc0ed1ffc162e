#include "TrackMeasurement.h"

#include "engine/track/SampleRepair.h"
#include "engine/track/TrackDecoder.h"
#include "engine/track/TrackDecoding.h"

TrackMeasurement measureTrackFile (const juce::File& file, bool withSpectrum, const std::atomic<bool>& interrupted,
                                   const std::function<void (float)>& progress)
{
    TrackMeasurement measurement;
    if (measurement.failure = whyItCannotBeRead (file); measurement.failure.isNotEmpty())
        return measurement;

    std::optional<TrackAnalyser> analyser;
    std::optional<LongTermSpectrumMeter> spectrum;
    juce::int64 expected = 1, decoded = 0;
    SampleScan samples;
    const auto track = streamTrack (
        file, interrupted,
        [&] (const TrackDecoder& decoder)
        {
            analyser.emplace (decoder.sampleRate, decoder.channels);
            if (withSpectrum)
                spectrum.emplace (decoder.sampleRate);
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
    measurement.track = MeasuredTrack { analyser->result(), spectrum ? spectrum->result() : std::nullopt, warnings };
    return measurement;
}
