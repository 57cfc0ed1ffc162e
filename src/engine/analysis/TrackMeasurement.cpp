/*
 * Measures a track file by one of two routes that share BlockMeasurer. Normally streamTrack hands
 * over decoded blocks and each is measured and dropped; when samples are to be kept, the whole
 * decoded buffer goes through the same add as one block. Both routes end in result, which joins
 * the figures with the warnings. A failure or an interruption leaves the track empty, and after an
 * interruption the failure text may be empty too.
 */
#include "TrackMeasurement.h"

#include "engine/track/SampleRepair.h"
#include "engine/track/TrackDecoder.h"
#include "engine/track/TrackDecoding.h"

namespace
{
// Loudness, peaks, repairs and, when asked, the long-term spectrum of a
// track's blocks, fed in order.
struct BlockMeasurer
{
    BlockMeasurer (double rate, int channels, bool withSpectrum) : sampleRate (rate), analyser (rate, channels)
    {
        if (withSpectrum)
            spectrum.emplace (rate);
    }

    void add (juce::AudioBuffer<float>& block, int frames)
    {
        // Works on the block in place, so it runs before the meters: they then read the samples as
        // it leaves them.
        scan.include (repairAndMeasure (block, frames));
        analyser.add (block, 0, frames);
        // A mono block has no channel 1, so min (1, 0) gives channel 0 to both sides.
        if (spectrum)
            spectrum->add (block.getReadPointer (0), block.getReadPointer (std::min (1, block.getNumChannels() - 1)), frames);
    }

    MeasuredTrack result (juce::StringArray warnings, int channels, std::shared_ptr<juce::AudioBuffer<float>> samples) const
    {
        warnings.addArray (contentWarnings (scan, channels));
        return { analyser.result(), spectrum ? spectrum->result() : std::nullopt, warnings, std::move (samples), sampleRate };
    }

    double sampleRate;
    TrackAnalyser analyser;
    std::optional<LongTermSpectrumMeter> spectrum;
    SampleScan scan;
};

// Held whole, through the load's own decoding and its memory checks.
TrackMeasurement measureHeld (const juce::File& file, bool withSpectrum, const std::atomic<bool>& interrupted)
{
    TrackMeasurement measurement;
    auto decoded = decodeTrack (file, interrupted);
    if (decoded.buffer == nullptr || interrupted)
    {
        measurement.failure = decoded.failure;
        return measurement;
    }
    const auto channels = decoded.buffer->getNumChannels();
    BlockMeasurer measurer (decoded.sampleRate, channels, withSpectrum);
    measurer.add (*decoded.buffer, decoded.buffer->getNumSamples());
    measurement.track = measurer.result (decoded.warnings, channels, std::move (decoded.buffer));
    return measurement;
}
}

TrackMeasurement measureTrackFile (const juce::File& file, MeasurementRequest request, const std::atomic<bool>& interrupted,
                                   const std::function<void (float)>& progress)
{
    TrackMeasurement measurement;
    if (measurement.failure = whyItCannotBeRead (file); measurement.failure.isNotEmpty())
        return measurement;
    if (request.keepSamples)
        return measureHeld (file, request.spectrum, interrupted);

    // Built only once the decoder is open, since the rate and channel count are not known before;
    // the block callback relies on that having happened.
    std::optional<BlockMeasurer> measurer;
    juce::int64 expected = 1, decoded = 0;
    const auto track = streamTrack (
        file, interrupted,
        [&] (const TrackDecoder& decoder)
        {
            measurer.emplace (decoder.sampleRate, decoder.channels, request.spectrum);
            // At least 1, because the share below divides by it even when the decoder expects no
            // frames.
            expected = std::max<juce::int64> (1, decoder.expectedLength);
        },
        [&] (juce::AudioBuffer<float>& block, int frames)
        {
            measurer->add (block, frames);
            decoded += frames;
            // More frames may arrive than were expected, so the share is held at 1. `progress` is
            // called untested and must hold a function.
            progress (std::min (1.0f, (float) decoded / (float) expected));
        });
    if (track.failure.isNotEmpty() || interrupted)
    {
        measurement.failure = track.failure;
        return measurement;
    }
    measurement.track = measurer->result (track.warnings, track.channels, nullptr);
    return measurement;
}
