/*
 * Decodes a whole audio file into one float buffer. A decoder is opened for what the file was
 * recognised as, its expected length is checked against memory before the first allocation, and
 * blocks are then read until the stream ends, growing the buffer if it runs longer. The buffer is
 * handed over only once the stream has ended with some audio in it. Failures end the load with a
 * short reason, while mismatched lengths or names merely add warnings.
 */
#include "TrackDecoding.h"

#include "TrackBuffer.h"
#include "TrackDecoder.h"

#include <limits>

namespace
{
// Also how often a stop request is noticed: it is checked once per block of 65536 frames.
constexpr int blockFrames = 1 << 16;

// The decoded track, the processed one and the work between them must fit:
// half of the memory for the source alone is the most that can work.
bool fitsInMemory (int channels, juce::int64 length)
{
    // Worked in doubles, so a huge declared length cannot overflow. Ten stereo minutes at 44100
    // are 26,460,000 frames, or 211,680,000 bytes: about 202 MB, which needs some 404 MB of memory
    // in the machine.
    const auto bytes = (double) channels * (double) length * sizeof (float);
    return bytes <= (double) juce::SystemStats::getMemorySizeInMegabytes() * 1024.0 * 1024.0 / 2.0;
}

juce::String seconds (juce::int64 frames, double sampleRate)
{
    return juce::String ((double) frames / sampleRate, 2) + " s";
}

// Room for `frames` frames: the buffer itself when it has it, else a larger
// one holding its first `used` frames.
std::shared_ptr<juce::AudioBuffer<float>> withRoomFor (std::shared_ptr<juce::AudioBuffer<float>> buffer, int used, int frames)
{
    if (buffer->getNumSamples() >= frames)
        return buffer;
    auto larger = makeTrackBuffer (buffer->getNumChannels(), frames);
    for (int channel = 0; channel < buffer->getNumChannels(); ++channel)
        larger->copyFrom (channel, 0, *buffer, channel, 0, used);
    return larger;
}
}

DecodedTrack decodeTrack (const juce::File& file, const std::atomic<bool>& stop)
{
    DecodedTrack track;
    const auto recognised = recogniseAudio (file);
    const auto decoder = openTrackDecoder (file, recognised, track.failure);
    if (decoder == nullptr)
        return track;
    if (decoder->channels <= 0 || decoder->sampleRate <= 0.0)
    {
        track.failure = "no usable audio";
        return track;
    }

    const auto channels = decoder->channels;
    const auto rate = decoder->sampleRate;
    // Whether `frames` can be held; the message tells of `claimed` frames.
    const auto tooMuch = [&] (juce::int64 frames, const juce::String& claim, juce::int64 claimed) -> juce::String
    {
        const auto minutes = (double) claimed / rate / 60.0;
        const auto duration = minutes < 90.0 ? juce::String (juce::roundToInt (minutes)) + " minutes" : juce::String (minutes / 60.0, 1) + " hours";
        if (! fitsInMemory (channels, frames))
            return "there is not enough memory to load it (" + claim + " " + duration + ")";
        // Buffers count their frames in int; the casts of the lengths further down rely on this
        // limit.
        if (frames > std::numeric_limits<int>::max())
            return "it is too long to load (" + claim + " " + duration + ")";
        return {};
    };
    // The check uses the length to be allocated, while the message quotes the longer of that and
    // the declared one.
    if (const auto problem = tooMuch (decoder->expectedLength, "it declares", std::max (decoder->expectedLength, decoder->declaredLength)); problem.isNotEmpty())
    {
        track.failure = problem;
        return track;
    }

    try
    {
        // A missing or tiny expected length still gets one block of room to start with.
        auto buffer = makeTrackBuffer (channels, (int) std::max<juce::int64> (decoder->expectedLength, blockFrames));
        // Where a full buffer finds out whether the stream goes on, so that an
        // exact fit never grows the buffer.
        juce::AudioBuffer<float> spill (channels, blockFrames);
        juce::int64 length = 0;
        for (;;)
        {
            if (stop)
            {
                track.failure = interruptedLoad;
                return track;
            }
            const auto room = buffer->getNumSamples() - length;
            const auto count = room > 0 ? decoder->read (*buffer, (int) length, (int) std::min<juce::int64> (room, blockFrames))
                                        : decoder->read (spill, 0, blockFrames);
            if (count < 0)
            {
                track.failure = "the audio could not be read to its end";
                return track;
            }
            if (count == 0)
                break;
            if (room == 0)
            {
                // The block just read sits in the spill buffer. Growing by half, but by at least
                // one block, leaves room for it: 65536 frames become 131072, and 1,000,000 become
                // 1,500,000.
                const auto grown = length + std::max<juce::int64> (length / 2, blockFrames);
                if (const auto problem = tooMuch (grown, "it holds more than", grown); problem.isNotEmpty())
                {
                    track.failure = problem;
                    return track;
                }
                buffer = withRoomFor (std::move (buffer), (int) length, (int) grown);
                for (int channel = 0; channel < channels; ++channel)
                    buffer->copyFrom (channel, (int) length, spill, channel, 0, count);
            }
            length += count;
        }
        if (length == 0)
        {
            track.failure = "it holds no audio";
            return track;
        }
        // Trims the frame count to what was decoded, keeping the samples and the existing
        // allocation, so that spare room is not taken for audio.
        buffer->setSize (channels, (int) length, true, false, true);
        track.buffer = std::move (buffer);

        const auto declared = decoder->declaredLength;
        // A negative declared length matches neither case and gives no warning. At 44100, 441000
        // declared frames against 396900 decoded report 1.00 s missing.
        if (declared > length)
            track.warnings.add ("the file ends " + seconds (declared - length, rate) + " before the length its header declares; the audio it holds was loaded");
        else if (declared >= 0 && declared < length)
            track.warnings.add ("it holds " + seconds (length - declared, rate) + " more than the length its header declares; all of it was loaded");
    }
    catch (const std::bad_alloc&)
    {
        track.failure = "there is not enough memory to load it";
        return track;
    }

    if (const auto named = kindOfExtension (file.getFileExtension()))
    {
        // 64-bit float WAV counts as plain WAV here, or a rightly named .wav file would draw the
        // warning below.
        const auto actual = recognised.kind == RecognisedAudio::Kind::wavFloat64 ? RecognisedAudio::Kind::wav : recognised.kind;
        if (*named != actual)
            track.warnings.add ("its name says " + file.getFileExtension() + " but it is " + recognised.name + "; it was read as one");
    }
    track.sampleRate = rate;
    return track;
}
