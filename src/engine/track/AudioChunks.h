#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// A chunk of a RIFF (WAV, RF64) or IFF (AIFF) file: where its content starts
// and how many bytes its header says it has.
struct AudioChunk
{
    juce::int64 start = 0;
    juce::int64 size = 0;
};

// The first chunk named `id` (four characters) after the 12-byte file
// header, wherever it lies; sizes are little-endian in RIFF files and
// big-endian in IFF ones. Leaves the stream at the chunk's content.
std::optional<AudioChunk> findAudioChunk (juce::InputStream& stream, const char* id, bool bigEndian);
