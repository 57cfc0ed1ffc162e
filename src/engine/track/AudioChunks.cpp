/*
 * Walks a file's chunks from byte 12 until one bears the wanted name or the stream ends.
 */
#include "AudioChunks.h"

#include <cstring>

std::optional<AudioChunk> findAudioChunk (juce::InputStream& stream, const char* id, bool bigEndian)
{
    if (! stream.setPosition (12))
        return std::nullopt;
    for (char name[4] {}; stream.read (name, 4) == 4;)
    {
        // Widened through uint32, so a size of 2 GB or more stays positive instead of seeking
        // backwards.
        const auto size = (juce::int64) (juce::uint32) (bigEndian ? stream.readIntBigEndian() : stream.readInt());
        const auto start = stream.getPosition();
        if (std::memcmp (name, id, 4) == 0)
            return AudioChunk { start, size };
        // Chunks are padded to an even length.
        if (! stream.setPosition (start + size + (size & 1)) || stream.isExhausted())
            break;
    }
    return std::nullopt;
}
