#pragma once

#include <juce_core/juce_core.h>

// What a file holds, told from its content before any reader runs: a name
// may lie, and a reader chosen by name (or one that claims whatever it is
// shown) would misread the rest.
struct RecognisedAudio
{
    enum class Kind
    {
        wav,          // integer PCM of 8 to 32 bits, or 32-bit float
        wavFloat64,   // 64-bit float, which the common reader cannot take
        aiff,         // AIFF, or AIFC holding uncompressed samples
        flac,
        mp3,          // MPEG-1, 2 or 2.5 audio, layers I to III
        opus,         // Ogg Opus
        unreadable    // `problem` says why
    };

    Kind kind = Kind::unreadable;
    // What the file is, for messages ("a WAV file"); empty when unrecognised.
    juce::String name;
    // Why it cannot be read: an unsupported format, a damaged file of a
    // supported one, or nothing recognisable.
    juce::String problem;
};

RecognisedAudio recogniseAudio (const juce::File& file);

// The kind a file's extension names (.wav, .aif/.aiff, .flac, .mp3, .opus), if any.
std::optional<RecognisedAudio::Kind> kindOfExtension (const juce::String& extension);
