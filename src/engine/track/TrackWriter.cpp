/*
 * Checks that an export is possible, then dithers and encodes a track block by block into a
 * replacement file. Samples go from the caller's buffer to a scratch block, through dither and a
 * rounding offset, to the writer for the chosen format. The order at the end matters: a lossy
 * encoder is finished, the writer is destroyed to complete the file, tags are edited in, and only
 * then is the replacement committed.
 */
#include "TrackWriter.h"

#include "IntegerSamples.h"

#include "OpusWriter.h"
#include "PcmWavWriter.h"
#include "persistence/FileIdentity.h"
#include "persistence/FileReplacement.h"

namespace
{
std::unique_ptr<juce::AudioFormatWriter> readyOrNone (std::unique_ptr<LossyWriter> writer)
{
    // Turns a lossy writer that could not be set up into null, the same sign of failure the JUCE
    // formats give.
    return writer->isReady() ? std::move (writer) : nullptr;
}

// Takes ownership of `stream` when it returns a writer.
std::unique_ptr<juce::AudioFormatWriter> writerFor (const ExportSettings& settings, juce::OutputStream* stream,
                                                    double sampleRate, int channels)
{
    switch (settings.format)
    {
        // AIFF and FLAC get no metadata here; their tags go into the finished file through
        // writeTrackTags.
        case TrackFormat::aiff:
            return std::unique_ptr<juce::AudioFormatWriter> (juce::AiffAudioFormat().createWriterFor (
                stream, sampleRate, (unsigned int) channels, settings.bitDepth, {}, 0));
        case TrackFormat::flac:
            return std::unique_ptr<juce::AudioFormatWriter> (juce::FlacAudioFormat().createWriterFor (
                stream, sampleRate, (unsigned int) channels, settings.bitDepth, {}, 0));
        case TrackFormat::mp3: return readyOrNone (std::make_unique<Mp3Writer> (stream, sampleRate, channels, settings.mp3Mode));
        case TrackFormat::opus: return readyOrNone (std::make_unique<OpusWriter> (stream, sampleRate, channels, settings.opusBitrate));
        case TrackFormat::wav: break;
    }
    // WAV's INFO chunk has no field for an ISRC: broadcast tools read it from bext.
    const auto isrc = settings.tags.isrc;
    // An ISRC of GBAYE2500001 is passed as "ISRC:GBAYE2500001".
    return std::make_unique<PcmWavWriter> (stream, sampleRate, channels, settings.bitDepth, isrc.isEmpty() ? juce::String() : "ISRC:" + isrc);
}
}

juce::Result checkTrackExport (const ExportSettings& settings, const juce::File& target)
{
    if (settings.format == TrackFormat::aiff && settings.bitDepth == 32)
        return juce::Result::fail ("AIFF cannot hold 32-bit audio (choose 16 or 24 bits, or WAV)");
    if (settings.format == TrackFormat::flac && settings.bitDepth == 32)
        return juce::Result::fail ("FLAC cannot hold 32-bit audio (choose 16 or 24 bits, or WAV)");
    // Lossy formats skip this test because they have no bit depth. A depth of 32 passes here, so
    // AIFF and FLAC must refuse it above.
    if (! isLossy (settings.format) && settings.bitDepth != 16 && settings.bitDepth != 24 && settings.bitDepth != 32)
        return juce::Result::fail ("the bit depth must be 16, 24 or 32");
    if (target.isDirectory())
        return juce::Result::fail ("it is a folder");
    // A target that does not exist yet is fine, so this test and the next apply only to an
    // existing one.
    if (target.exists() && ! isRegularFile (target))
        return juce::Result::fail ("it is not a regular file (a device or a pipe, say)");
    if (target.exists() && ! target.hasWriteAccess())
        return juce::Result::fail ("it is read-only");
    if (! folderOf (target).isDirectory())
        return juce::Result::fail ("its folder does not exist");
    return juce::Result::ok();
}

juce::Result checkTrackRate (const ExportSettings& settings, double sampleRate)
{
    if (settings.format == TrackFormat::mp3 && ! Mp3Writer::takesSampleRate (sampleRate))
        return juce::Result::fail ("MP3 holds 48 kHz at most (process at 44100 or 48000 Hz)");
    return juce::Result::ok();
}

juce::Result writeProcessedTrack (const juce::AudioBuffer<float>& track, double sampleRate,
                                  const ExportSettings& settings, const juce::File& target,
                                  const std::atomic<bool>* interrupted, std::atomic<float>* progress)
{
    // Checked again even if the caller did so before a long job, since the target may have changed
    // in the meantime.
    if (const auto check = checkTrackExport (settings, target); check.failed())
        return check;

    if (const auto check = checkTrackRate (settings, sampleRate); check.failed())
        return check;

    // Declared before the stream and the writer, so on an early return those are destroyed first,
    // while the replacement still exists.
    ReplacementFile replacement (target);
    if (! replacement.opened())
        return replacement.failure();

    const auto channels = track.getNumChannels(), frames = track.getNumSamples();
    auto stream = replacement.createStream();
    // The stream is lent as a raw pointer and stays owned here until a writer exists; if none
    // does, it is deleted on return.
    auto writer = writerFor (settings, stream.get(), sampleRate, channels);
    if (writer == nullptr)
        return juce::Result::fail ("the audio writer could not be created");
    stream.release(); // the writer owns it now

    const auto wasInterrupted = [interrupted] { return interrupted != nullptr && interrupted->load(); };
    // Lossy formats count as 32 bits, which turns off both the dither and the half step.
    const auto integerDepth = isLossy (settings.format) ? 32 : settings.bitDepth;
    TrackDither dither (integerDepth == 32 ? DitherType::none : settings.dither, integerDepth, sampleRate, channels, frames);
    // The writers drop the bits below the depth, rounding down (half a step
    // low on average); half a step added first makes that round to nearest.
    const auto halfStep = integerDepth < 32 ? 0.5f / (float) (1 << (integerDepth - 1)) : 0.0f;
    constexpr int blockFrames = 1 << 16;
    // A track shorter than one block gets a smaller scratch buffer. With no frames at all the loop
    // is skipped and the writer is still completed.
    juce::AudioBuffer<float> block (channels, std::min (blockFrames, frames));
    std::vector<std::vector<int>> integers;
    for (int start = 0; start < frames; start += blockFrames)
    {
        if (wasInterrupted())
            return juce::Result::fail ("interrupted");
        // 150000 frames are written as 65536, 65536 and 18928.
        const auto count = std::min (blockFrames, frames - start);
        block.setSize (channels, count, false, false, true);
        for (int channel = 0; channel < channels; ++channel)
            block.copyFrom (channel, 0, track, channel, start, count);
        dither.apply (block);
        // At 16 bits the half step is 0.5 / 32768. A sample at 2.7 steps becomes 3.2 and is cut to
        // 3, while one at 2.3 becomes 2.8 and is cut to 2.
        for (int channel = 0; channel < channels && halfStep > 0.0f; ++channel)
            juce::FloatVectorOperations::add (block.getWritePointer (channel), halfStep, count);
        // A failure recorded by the replacement file comes first, since it tells more than the
        // general encoding message.
        if (! writeBlock (*writer, block, count, integers))
            return replacement.failure().failed() ? replacement.failure() : juce::Result::fail ("the audio could not be encoded");
        // Relaxed order is enough because no other data is read on the strength of this number. It
        // reaches 1 before the encoder is finished, the tags written and the file committed.
        if (progress != nullptr)
            progress->store ((float) (start + count) / (float) frames, std::memory_order_relaxed);
    }
    // Only the lossy writers have a finish step, whose result must be checked before the writer is
    // destroyed; for the others the cast gives null.
    if (auto* lossy = dynamic_cast<LossyWriter*> (writer.get()); lossy != nullptr && ! lossy->finish())
        return replacement.failure().failed() ? replacement.failure() : juce::Result::fail ("the audio could not be encoded");
    writer.reset(); // completes the header and flushes

    // The last look at the flag: once past it, tagging and the commit run to their end.
    if (wasInterrupted())
        return juce::Result::fail ("interrupted");
    // Tagging needs a complete file, so it comes after the writer is gone and before the commit.
    if (! settings.tags.isEmpty())
        if (const auto tagged = replacement.edit ([&settings] (int descriptor) { return writeTrackTags (descriptor, settings.format, settings.tags); });
            tagged.failed())
            return juce::Result::fail ("the tags could not be written (" + tagged.getErrorMessage() + ")");
    return replacement.commit();
}
