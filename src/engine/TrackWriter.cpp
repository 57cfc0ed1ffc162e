/*
 * Saves a mastered track as WAV or AIFF. The settings and target are checked first, then a copy is
 * dithered if needed, encoded into memory and handed over to replace the target's contents in one
 * call. A failure in checking or encoding returns before the target is touched.
 */
#include "TrackWriter.h"

#include "persistence/FileReplacement.h"

namespace
{
std::unique_ptr<juce::AudioFormat> formatFor (TrackFormat format)
{
    if (format == TrackFormat::aiff)
        return std::make_unique<juce::AiffAudioFormat>();
    return std::make_unique<juce::WavAudioFormat>();
}
}

juce::Result checkTrackExport (const ExportSettings& settings, const juce::File& target)
{
    if (settings.format == TrackFormat::aiff && settings.bitDepth == 32)
        return juce::Result::fail ("AIFF cannot hold 32-bit audio (choose 16 or 24 bits, or WAV)");
    if (settings.bitDepth != 16 && settings.bitDepth != 24 && settings.bitDepth != 32)
        return juce::Result::fail ("the bit depth must be 16, 24 or 32");
    if (target.isDirectory())
        return juce::Result::fail ("it is a folder");
    if (target.exists() && ! isRegularFile (target))
        return juce::Result::fail ("it is not a regular file (a device or a pipe, say)");
    if (target.exists() && ! target.hasWriteAccess())
        return juce::Result::fail ("it is read-only");
    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("its folder does not exist");
    return juce::Result::ok();
}

juce::Result writeProcessedTrack (const juce::AudioBuffer<float>& track, double sampleRate,
                                  const ExportSettings& settings, const juce::File& target)
{
    // Repeated here, so that a caller who has not asked beforehand gets the same refusal.
    if (const auto check = checkTrackExport (settings, target); check.failed())
        return check;

    const auto format = formatFor (settings.format);
    // Dither changes samples in place, so it works on a copy and leaves the caller's track as it
    // was; 32-bit exports skip it.
    juce::AudioBuffer<float> copy (track);
    if (settings.bitDepth != 32)
        applyDither (copy, settings.dither, settings.bitDepth, sampleRate);

    // The whole file is built in memory first, so nothing reaches the disk
    // unless it is complete.
    juce::MemoryBlock bytes;
    {
        // The inner scope matters: destroying the writer completes the header and destroys its
        // stream, which trims the memory block to the bytes written. Only after that may the block
        // be saved.
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
            new juce::MemoryOutputStream (bytes, false), sampleRate, (unsigned int) copy.getNumChannels(),
            settings.bitDepth, {}, 0));
        if (writer == nullptr)
            return juce::Result::fail ("the audio writer could not be created");
        if (! writer->writeFromAudioSampleBuffer (copy, 0, copy.getNumSamples()))
            return juce::Result::fail ("the audio could not be encoded");
    }

    if (! replaceFileContents (target, bytes))
        return juce::Result::fail ("the file could not be written there");
    return juce::Result::ok();
}
