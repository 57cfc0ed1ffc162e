#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

enum class TrackFormat
{
    wav,
    aiff,
    flac,
    mp3,
    opus
};

// "wav", "aiff", "flac", "mp3" or "opus".
std::optional<TrackFormat> trackFormatNamed (const std::string& name);
// From a file extension with its dot, in any case: .wav, .aif/.aiff, .flac, .mp3, .opus.
std::optional<TrackFormat> trackFormatOfExtension (const juce::String& extension);
// ".wav", ".aiff", ".flac", ".mp3" or ".opus".
juce::String extensionOf (TrackFormat format);

// A lossy format is encoded from the float samples: no bit depth, no dither.
bool isLossy (TrackFormat format);
