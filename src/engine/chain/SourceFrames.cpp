/*
 * The constructor picks one of two routes, and read follows it: copy from the processor's held
 * buffer, or decode the file again in blocks of at most 16384 frames, repaired as at the load.
 * position counts the frames handed out on either route. The file's stamp is compared before
 * decoding starts, and confirmUnchanged lets the caller repeat that check once the reading is
 * done.
 */
#include "SourceFrames.h"

#include "engine/track/SampleRepair.h"
#include "engine/track/TrackDecoder.h"
#include "engine/track/TrackDecoding.h"

#include <algorithm>

namespace
{
constexpr int blockFrames = 1 << 14;

// Channels 1 and 2 of `from`, or its one channel twice, into `to` at `offset`.
void copyPair (const juce::AudioBuffer<float>& from, int fromStart, float* const* to, int offset, int frames)
{
    // For a mono source min (1, 0) picks channel 0 again for the second side; `from` must have at
    // least one channel.
    for (int channel = 0; channel < 2; ++channel)
        std::copy_n (from.getReadPointer (std::min (channel, from.getNumChannels() - 1), fromStart), frames, to[channel] + offset);
}
}

SourceFrames::SourceFrames (const IProcessor& processor)
{
    if (! processor.keepSourceInFile)
    {
        buffer = processor.getSourceBuffer();
        frameCount = buffer->getNumSamples();
        channels = buffer->getNumChannels();
        return;
    }
    file = processor.getSourceFile();
    stamp = processor.sourceStamp;
    // This reason stands only when there is no file, as openTrackStream is then not reached.
    juce::String failure = "no file chosen";
    if (file != nullptr)
    {
        // Checked before opening: a pipe put in its place would block the
        // open. A file that is gone says so as it is opened.
        if (file->exists())
            confirmUnchanged();
        decoder = openTrackStream (*file, failure);
    }
    if (decoder == nullptr)
        throw SourceUnreadable (failure.toStdString());
    block.setSize (decoder->channels, blockFrames);
    frameCount = processor.sourceLength;
    channels = processor.sourceChannels;
}

SourceFrames::~SourceFrames() = default;

int SourceFrames::read (float* const* into, int frames)
{
    if (buffer != nullptr)
    {
        // skip may have moved position past the end; the negative remainder then clamps to 0 and
        // the read gives nothing.
        const auto count = std::clamp (buffer->getNumSamples() - position, 0, frames);
        if (buffer->getNumChannels() > 0 && count > 0)
            copyPair (*buffer, position, into, 0, count);
        position += count;
        return count;
    }

    // The limit is the length measured at the load, so anything a file has beyond it is not read.
    const auto wanted = std::clamp (frameCount - position, 0, frames);
    int done = 0;
    while (done < wanted)
    {
        // The decoder may give less than asked, so the loop goes on by what really came. 40000
        // frames take at least three reads, 16384, 16384 and 7232.
        const auto count = decoder->read (block, 0, std::min (blockFrames, wanted - done));
        if (count < 0)
            throw SourceUnreadable ("the audio could not be read to its end");
        if (count == 0)
            throw SourceChanged();
        repairAndMeasure (block, count);
        copyPair (block, 0, into, done, count);
        done += count;
    }
    position += done;
    return done;
}

void SourceFrames::confirmUnchanged() const
{
    if (file != nullptr && FileStamp::of (*file) != stamp)
        throw SourceChanged();
}

void SourceFrames::skip (int frames)
{
    if (buffer != nullptr)
    {
        position += frames;
        return;
    }
    // On the file route skipped frames are decoded like any others and then dropped, which keeps
    // the decoder and position in step.
    std::array<std::vector<float>, 2> dropped { std::vector<float> ((size_t) blockFrames), std::vector<float> ((size_t) blockFrames) };
    float* into[] = { dropped[0].data(), dropped[1].data() };
    for (int left = frames; left > 0;)
    {
        const auto count = read (into, std::min (blockFrames, left));
        if (count == 0)
            return;
        left -= count;
    }
}
