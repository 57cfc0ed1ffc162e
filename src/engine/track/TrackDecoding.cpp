/*
 * Turns a file into float samples, either gathered whole in memory or handed on block by block.
 * Both routes recognise the format, open a decoder, check its rate and channels, then read until
 * it gives 0, looking at the stop flag before each block. The gathering route also weighs the
 * memory needed before it allocates and again whenever the stream outgrows the buffer. Warnings
 * that compare header, name and content come last, because they need the length really read.
 */
#include "TrackDecoding.h"

#include "FileNameFields.h"
#include "TrackBuffer.h"
#include "TrackDecoder.h"
#include "persistence/FileReplacement.h"

#include <cmath>
#include <limits>

namespace
{
using Buffer = juce::AudioBuffer<float>;

// 65536 frames last about 1.37 s at 48 kHz, and one block is the most that is decoded between two
// looks at the stop flag.
constexpr int blockFrames = 1 << 16;

// The decoded track, the processed one and the work between them must fit:
// half of the memory for the source alone is the most that can work. Gives
// why `frames` frames cannot be held, telling of `claimed` frames, or nothing.
juce::String whyItCannotBeHeld (const TrackDecoder& decoder, juce::int64 frames, const juce::String& claim, juce::int64 claimed)
{
    // The claimed frames only shape the message: 259200000 frames at 48 kHz are 90 minutes, which
    // no longer counts as minutes and reads "1.5 hours".
    const auto minutes = (double) claimed / decoder.sampleRate / 60.0;
    const auto duration = minutes < 90.0 ? juce::String (juce::roundToInt (minutes)) + " minutes" : juce::String (minutes / 60.0, 1) + " hours";
    // Worked out in double so that a huge declared length cannot overflow. Ten stereo minutes at
    // 48 kHz give 28800000 frames and 230400000 bytes.
    const auto bytes = (double) decoder.channels * (double) frames * sizeof (float);
    if (bytes > (double) juce::SystemStats::getMemorySizeInMegabytes() * 1024.0 * 1024.0 / 2.0)
        return "there is not enough memory to load it (" + claim + " " + duration + ")";
    // JUCE buffers count frames in an int, and the casts to int in readToTheEnd rely on this limit
    // having been checked.
    if (frames > std::numeric_limits<int>::max())
        return "it is too long to load (" + claim + " " + duration + ")";
    return {};
}

juce::String seconds (juce::int64 frames, double sampleRate)
{
    return juce::String ((double) frames / sampleRate, 2) + " s";
}

// A larger buffer holding the first `used` frames of `buffer`.
std::shared_ptr<Buffer> grownCopy (const Buffer& buffer, int used, int frames)
{
    auto larger = makeTrackBuffer (buffer.getNumChannels(), frames);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        larger->copyFrom (channel, 0, buffer, channel, 0, used);
    return larger;
}

// Every frame the decoder gives, in one buffer of the right length; null,
// with `failure` saying why, when that cannot be had.
std::shared_ptr<Buffer> readToTheEnd (TrackDecoder& decoder, const std::atomic<bool>& stop, juce::String& failure)
{
    const auto channels = decoder.channels;
    // The cast is sound because decodeTrack has already passed expectedLength through
    // whyItCannotBeHeld. An estimate of 0 still gets room for one block.
    auto buffer = makeTrackBuffer (channels, (int) std::max<juce::int64> (decoder.expectedLength, blockFrames));
    // Where a full buffer finds out whether the stream goes on, so that an
    // exact fit never grows the buffer.
    Buffer spill (channels, blockFrames);
    juce::int64 length = 0;
    for (;;)
    {
        if (stop)
        {
            failure = interruptedLoad;
            return nullptr;
        }
        const auto room = buffer->getNumSamples() - length;
        const auto count = room > 0 ? decoder.read (*buffer, (int) length, (int) std::min<juce::int64> (room, blockFrames))
                                    : decoder.read (spill, 0, blockFrames);
        if (count < 0)
        {
            failure = "the audio could not be read to its end";
            return nullptr;
        }
        if (count == 0)
            break;
        if (room == 0)
        {
            // Grows by half, but by at least one block, so whatever the spill holds fits: 10000000
            // frames become 15000000, and 100000 become 165536.
            const auto grown = length + std::max<juce::int64> (length / 2, blockFrames);
            failure = whyItCannotBeHeld (decoder, grown, "it holds more than", grown);
            if (failure.isNotEmpty())
                return nullptr;
            // Old and new buffers exist together during the copy, so the peak is about two and a
            // half times the old size when growing by half.
            buffer = grownCopy (*buffer, (int) length, (int) grown);
            for (int channel = 0; channel < channels; ++channel)
                buffer->copyFrom (channel, (int) length, spill, channel, 0, count);
        }
        length += count;
    }
    if (length == 0)
    {
        failure = "it holds no audio";
        return nullptr;
    }
    // Cuts the frame count to what was read, keeping the samples and the allocation in place.
    // decodeTrack later takes the real length from this count.
    buffer->setSize (channels, (int) length, true, false, true);
    return buffer;
}
}

namespace
{
// The decoder for `file`, or null with `failure` saying why.
std::unique_ptr<TrackDecoder> openDecoder (const juce::File& file, const RecognisedAudio& recognised, juce::String& failure)
{
    auto decoder = openTrackDecoder (file, recognised, failure);
    // A NaN rate gets past this test, since comparing it gives false, but the negated range test
    // below refuses it.
    if (decoder != nullptr && (decoder->channels <= 0 || decoder->sampleRate <= 0.0))
    {
        failure = "no usable audio";
        return nullptr;
    }
    // Filters, meters and the written file's header are only sound between these.
    if (decoder != nullptr && ! (decoder->sampleRate >= lowestSampleRate && decoder->sampleRate <= highestSampleRate))
    {
        const auto rate = decoder->sampleRate;
        // llround has no defined result for values beyond its integer range, so very large rates,
        // and NaN, are printed as floating point instead.
        failure = "its sample rate of " + (std::abs (rate) < 1.0e15 ? juce::String ((juce::int64) std::llround (rate)) : juce::String (rate)) + " Hz is outside what can be processed (8 kHz to 768 kHz)";
        return nullptr;
    }
    return decoder;
}

// What the header's length and the file's name say that the content does not.
juce::StringArray disagreements (const juce::File& file, const RecognisedAudio& recognised, const TrackDecoder& decoder, juce::int64 length)
{
    auto warnings = decoder.warnings;
    const auto rate = decoder.sampleRate;
    const auto declared = decoder.declaredLength;
    // With 480000 frames declared and 432000 read at 48 kHz, the text says 1.00 s is missing. A
    // declared length of -1 fails both tests and adds no warning.
    if (declared > length)
        warnings.add ("the file ends " + seconds (declared - length, rate) + " before the length its header declares; the audio it holds was loaded");
    else if (declared >= 0 && declared < length)
        warnings.add ("it holds " + seconds (length - declared, rate) + " more than the length its header declares; all of it was loaded");

    const auto extension = FileNameFields::fromPath (file.getFullPathName()).fileExtension;
    if (const auto named = kindOfExtension (extension))
    {
        // 64-bit float WAV is compared as plain WAV, because a file name tells the container and
        // not the sample type.
        const auto actual = recognised.kind == RecognisedAudio::Kind::wavFloat64 ? RecognisedAudio::Kind::wav : recognised.kind;
        if (*named != actual)
            warnings.add ("its name says " + extension + " but it is " + recognised.name + "; it was read as one");
    }
    return warnings;
}
}

juce::String whyItCannotBeRead (const juce::File& file)
{
    // existsAsFile is false for a folder too, so this test comes first to give the more exact
    // reason.
    if (file.isDirectory())
        return "it is a folder";
    if (! file.existsAsFile())
        return "no such file";
    // Reading a pipe or a device could wait for ever.
    if (! isRegularFile (file))
        return "it is not a regular file (a device or a pipe, say)";
    if (! file.hasReadAccess())
        return "permission denied";
    return {};
}

DecodedTrack decodeTrack (const juce::File& file, const std::atomic<bool>& stop)
{
    DecodedTrack track;
    const auto recognised = recogniseAudio (file);
    const auto decoder = openDecoder (file, recognised, track.failure);
    if (decoder == nullptr)
        return track;
    // The expected length decides whether the track fits, since that is what gets allocated first;
    // the message tells the larger of the expected and declared lengths.
    track.failure = whyItCannotBeHeld (*decoder, decoder->expectedLength, "it declares", std::max (decoder->expectedLength, decoder->declaredLength));
    if (track.failure.isNotEmpty())
        return track;

    // An allocation can fail even after the estimate passed, both at the start and while growing.
    // The buffer then stays null, and the check below returns with the failure.
    try
    {
        track.buffer = readToTheEnd (*decoder, stop, track.failure);
    }
    catch (const std::bad_alloc&)
    {
        track.failure = "there is not enough memory to load it";
    }
    if (track.buffer == nullptr)
        return track;

    track.warnings = disagreements (file, recognised, *decoder, track.buffer->getNumSamples());
    track.sampleRate = decoder->sampleRate;
    return track;
}

std::unique_ptr<TrackDecoder> openTrackStream (const juce::File& file, juce::String& failure)
{
    return openDecoder (file, recogniseAudio (file), failure);
}

StreamedTrack streamTrack (const juce::File& file, const std::atomic<bool>& stop, const StreamStart& start, const StreamBlock& take)
{
    StreamedTrack track;
    const auto recognised = recogniseAudio (file);
    const auto decoder = openDecoder (file, recognised, track.failure);
    if (decoder == nullptr)
        return track;

    track.sampleRate = decoder->sampleRate;
    track.channels = decoder->channels;
    // Called once, before the first block, and not at all when the file could not be opened.
    start (*decoder);
    // The same block is refilled by each read, so take must copy whatever it wants to keep after
    // it returns.
    Buffer block (decoder->channels, blockFrames);
    for (;;)
    {
        if (stop)
        {
            track.failure = interruptedLoad;
            return track;
        }
        const auto count = decoder->read (block, 0, blockFrames);
        if (count < 0)
        {
            track.failure = "the audio could not be read to its end";
            return track;
        }
        if (count == 0)
            break;
        take (block, count);
        // Counts frames already handed to take, so after an interruption or a read error the
        // length still tells how far the stream got.
        track.length += count;
    }
    if (track.length == 0)
        track.failure = "it holds no audio";
    else
        track.warnings = disagreements (file, recognised, *decoder, track.length);
    return track;
}
