// WAV and AIFF through JUCE's readers.
#include "TrackDecoder.h"

#include "AudioChunks.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Where the samples begin: after the "data" chunk's header in a WAV file,
// after the "SSND" chunk's header and its own offset in an AIFF one.
juce::int64 sampleDataStart (const juce::File& file, bool isAiff)
{
    const auto stream = file.createInputStream();
    const auto chunk = stream != nullptr ? findAudioChunk (*stream, isAiff ? "SSND" : "data", isAiff) : std::nullopt;
    if (! chunk)
        return 0;
    return isAiff ? chunk->start + 8 + (juce::uint32) stream->readIntBigEndian() : chunk->start;
}

class UncompressedDecoder : public TrackDecoder
{
public:
    explicit UncompressedDecoder (std::unique_ptr<juce::AudioFormatReader> opened) : reader (std::move (opened)) {}

    int read (juce::AudioBuffer<float>& destination, int offset, int frames) override
    {
        // A file cut while it is read holds less than it did at the open;
        // the reader would give the missing frames as silence.
        held = std::min (held, (reader->input->getTotalLength() - dataStart) / bytesPerFrame);
        const auto count = (int) std::min ((juce::int64) frames, held - position);
        if (count <= 0)
            return 0;
        if (! reader->read (&destination, offset, count, position, true, true))
            return -1;
        position += count;
        return count;
    }

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 dataStart = 0, bytesPerFrame = 1, held = 0, position = 0;
};
}

std::unique_ptr<TrackDecoder> openUncompressedDecoder (const juce::File& file, bool isAiff, juce::String& problem)
{
    auto stream = file.createInputStream();
    std::unique_ptr<juce::AudioFormat> format;
    if (isAiff)
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();
    std::unique_ptr<juce::AudioFormatReader> reader (stream != nullptr ? format->createReaderFor (stream.release(), true) : nullptr);
    if (reader == nullptr)
    {
        problem = isAiff ? "a damaged AIFF file" : "a damaged WAV file";
        return nullptr;
    }
    const auto bits = reader->bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    {
        // The reader would leave such samples unwritten.
        problem = "its " + juce::String (bits) + "-bit samples are not supported (8, 16, 24 or 32 bits are)";
        return nullptr;
    }

    auto decoder = std::make_unique<UncompressedDecoder> (std::move (reader));
    auto& opened = *decoder->reader;
    decoder->sampleRate = opened.sampleRate;
    decoder->channels = (int) opened.numChannels;
    decoder->declaredLength = opened.lengthInSamples;
    // The reader fills frames past the file's end with zeros: the bytes after
    // the samples' start bound what it holds, whatever its header says.
    decoder->bytesPerFrame = std::max<juce::int64> (1, (juce::int64) opened.numChannels * ((bits + 7) / 8));
    decoder->dataStart = sampleDataStart (file, isAiff);
    decoder->held = opened.numChannels > 0 ? std::min (opened.lengthInSamples, (file.getSize() - decoder->dataStart) / decoder->bytesPerFrame) : 0;
    decoder->expectedLength = decoder->held;
    return decoder;
}
