// WAV files of 64-bit floats, which JUCE's reader does not take.
#include "TrackDecoder.h"

#include "AudioChunks.h"

#include <cstring>

namespace
{
// Frames are read in order straight from the data chunk. read() does not seek, so it relies on the
// stream already standing at the frame that position counts.
class Float64WavDecoder : public TrackDecoder
{
public:
    int read (juce::AudioBuffer<float>& destination, int offset, int frames) override
    {
        // A file cut while it is read holds less than it did at the open.
        held = std::min (held, (stream->getTotalLength() - dataStart) / bytesPerFrame);
        // What remains can come out negative when the file shrank below position; that counts as
        // the end and gives 0, not an error.
        const auto count = (int) std::min ((juce::int64) frames, held - position);
        if (count <= 0)
            return 0;
        const auto bytes = (size_t) count * (size_t) channels * sizeof (double);
        block.ensureSize (bytes);
        // The count was already limited to what the file holds, so a short read here is a failure.
        if (stream->read (block.getData(), (int) bytes) != (int) bytes)
            return -1;
        const auto* values = static_cast<const char*> (block.getData());
        for (int frame = 0; frame < count; ++frame)
            for (int channel = 0; channel < channels; ++channel)
            {
                // memcpy takes the value from raw bytes without asking for alignment. In stereo,
                // frame 3 of channel 1 starts at byte (3 * 2 + 1) * 8 = 56.
                double value;
                std::memcpy (&value, values + ((size_t) frame * (size_t) channels + (size_t) channel) * sizeof (double), sizeof (double));
                destination.setSample (channel, offset + frame, (float) juce::ByteOrder::swapIfBigEndian (value));
            }
        position += count;
        return count;
    }

    std::unique_ptr<juce::FileInputStream> stream;
    juce::MemoryBlock block;
    // bytesPerFrame starts at 1 because read() divides by it.
    juce::int64 dataStart = 0, bytesPerFrame = 1, held = 0, position = 0;
};
}

std::unique_ptr<TrackDecoder> openFloat64WavDecoder (const juce::File& file, juce::String& problem)
{
    auto decoder = std::make_unique<Float64WavDecoder>();
    decoder->stream = file.createInputStream();
    auto& stream = *decoder->stream;
    if (findAudioChunk (stream, "fmt ", false))
    {
        // The format code comes first and is passed over. The unsigned casts keep large channel
        // counts and rates from turning negative.
        stream.skipNextBytes (2);
        decoder->channels = (int) (juce::uint16) stream.readShort();
        decoder->sampleRate = (double) (juce::uint32) stream.readInt();
    }
    // A channel count of zero stops here, before it can become a divisor below.
    const auto data = decoder->channels > 0 && decoder->sampleRate > 0.0 ? findAudioChunk (stream, "data", false) : std::nullopt;
    if (! data)
    {
        problem = "a damaged WAV file";
        return nullptr;
    }
    const auto bytesPerFrame = (juce::int64) decoder->channels * (juce::int64) sizeof (double);
    decoder->bytesPerFrame = bytesPerFrame;
    decoder->dataStart = data->start;
    // The header's claim and the bytes present are kept apart. With stereo frames of 16 bytes, a
    // chunk that declares 1600 bytes but has 800 gives a declared length of 100 and 50 held.
    decoder->declaredLength = data->size / bytesPerFrame;
    decoder->held = std::min (data->size, stream.getTotalLength() - data->start) / bytesPerFrame;
    decoder->expectedLength = decoder->held;
    return decoder;
}
