/*
 * Measures a track's loudness, peaks and length, from a buffer or from an audio file. Both ways
 * cut the track into blocks and feed them in order to a TrackAnalyser, which passes them to the
 * loudness meter and the peak meters and gathers their readings in result(). An interruption is
 * noticed between blocks and gives no analysis at all instead of a partial one.
 * integratedLoudnessOf skips the peaks and runs a loudness meter alone.
 */
#include "TrackAnalysis.h"

#include <cmath>

namespace
{
constexpr int blockFrames = 1 << 15;

std::optional<double> measured (float value)
{
    if (value <= LoudnessMeter::noMeasurement)
        return std::nullopt;
    return (double) value;
}

double decibels (float gain)
{
    // Silence gives minus infinity; a gain of 0.5 gives about -6.02 dB.
    return gain > 0.0f ? 20.0 * std::log10 ((double) gain) : -HUGE_VAL;
}

// From the reader's first frame to its last.
std::optional<TrackAnalysis> analyseReader (juce::AudioFormatReader& reader, const std::atomic<bool>* interrupted)
{
    // Without a rate or channels there is nothing to set the meters up with, and the length in
    // seconds is a division by the rate.
    if (reader.sampleRate <= 0.0 || reader.numChannels == 0)
        return std::nullopt;
    const auto channels = (int) reader.numChannels;
    TrackAnalyser analyser (reader.sampleRate, channels);
    juce::AudioBuffer<float> block (channels, blockFrames);
    for (juce::int64 start = 0; start < reader.lengthInSamples; start += blockFrames)
    {
        if (interrupted != nullptr && interrupted->load())
            return std::nullopt;
        // The last block is usually shorter: 100000 frames make three blocks of 32768 and one of
        // 1696.
        const auto count = (int) std::min<juce::int64> (blockFrames, reader.lengthInSamples - start);
        if (! reader.read (&block, 0, count, start, true, true))
            return std::nullopt;
        analyser.add (block, 0, count);
    }
    return analyser.result();
}
}

TrackAnalyser::TrackAnalyser (double sampleRate, int numChannels)
    : rate (sampleRate), channels (numChannels), truePeaks ((size_t) numChannels, TruePeakMeter (sampleRate))
{
    loudness.prepare (sampleRate);
}

void TrackAnalyser::add (const juce::AudioBuffer<float>& block, int startFrame, int numFrames)
{
    if (channels == 0 || numFrames <= 0)
        return;
    // The two halves write to separate members, the first to `loudness` and the second to
    // `truePeaks` and `samplePeak`, so neither depends on the other having run. Both read `block`,
    // which must stay unchanged until run returns.
    loudnessAndPeaks.run ([&] (int half)
    {
        if (half == 0)
        {
            const auto loudnessChannels = std::min (channels, 2);
            // A mono track gives its one channel twice, with a count of 1. Channels past the
            // second are left out of the loudness but count towards the peaks.
            const float* stereo[] = { block.getReadPointer (0, startFrame), block.getReadPointer (loudnessChannels - 1, startFrame) };
            loudness.process (stereo, loudnessChannels, numFrames);
            return;
        }
        for (int channel = 0; channel < channels; ++channel)
            truePeaks[(size_t) channel].process (block.getReadPointer (channel, startFrame), numFrames);
        samplePeak = std::max (samplePeak, block.getMagnitude (startFrame, numFrames));
    });
    frames += numFrames;
}

TrackAnalysis TrackAnalyser::result() const
{
    TrackAnalysis analysis;
    // Both gated values are worked out here from all blocks so far, whereas the maxima below were
    // kept up to date during processing.
    analysis.integratedLufs = measured (loudness.integratedNow());
    analysis.loudnessRangeLu = measured (loudness.rangeNow());
    analysis.maxMomentaryLufs = measured (loudness.maxMomentaryLoudness.load());
    analysis.maxShortTermLufs = measured (loudness.maxShortTermLoudness.load());
    float truePeak = 0.0f;
    // The loudest channel decides the track's true peak.
    for (const auto& meter : truePeaks)
        truePeak = std::max (truePeak, meter.peak());
    analysis.truePeakDbtp = decibels (truePeak);
    analysis.samplePeakDbfs = decibels (samplePeak);
    analysis.seconds = (double) frames / rate;
    analysis.sampleRate = rate;
    analysis.channels = channels;
    return analysis;
}

std::optional<TrackAnalysis> analyseTrack (const juce::AudioBuffer<float>& track, double sampleRate, juce::Range<int> frames,
                                           const std::function<void (float)>& progress, const std::atomic<bool>* interrupted)
{
    TrackAnalyser analyser (sampleRate, track.getNumChannels());
    // Cuts the range to what the track holds, so the reads below stay inside the buffer. An empty
    // range skips the loop and gives an analysis of zero seconds.
    frames = frames.getIntersectionWith ({ 0, track.getNumSamples() });
    for (auto start = frames.getStart(); start < frames.getEnd(); start += blockFrames)
    {
        if (interrupted != nullptr && interrupted->load())
            return std::nullopt;
        const auto count = std::min (blockFrames, frames.getEnd() - start);
        analyser.add (track, start, count);
        // Counted from the start of the range, so the last block brings it to 1 even when the
        // range begins within the track.
        if (progress)
            progress ((float) (start + count - frames.getStart()) / (float) frames.getLength());
    }
    return analyser.result();
}

std::optional<double> integratedLoudnessOf (const juce::AudioBuffer<float>& track, double sampleRate)
{
    // The pointers below need at least one channel to exist.
    if (track.getNumChannels() == 0)
        return std::nullopt;
    // The gated value is asked for once, after the whole track, so the meter need not work it out
    // every 100 ms.
    LoudnessMeter meter (LoudnessMeter::GatedResults::atTheEnd);
    meter.prepare (sampleRate);
    const float* stereo[] = { track.getReadPointer (0), track.getReadPointer (std::min (track.getNumChannels(), 2) - 1) };
    meter.process (stereo, std::min (track.getNumChannels(), 2), track.getNumSamples());
    return measured (meter.integratedNow());
}

std::optional<TrackAnalysis> analyseAudioFile (const juce::File& file, const std::atomic<bool>* interrupted)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // No reader means that the file could not be opened or that none of the registered formats
    // recognised it.
    return reader != nullptr ? analyseReader (*reader, interrupted) : std::nullopt;
}
