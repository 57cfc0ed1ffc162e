/*
 * Translates between formats, their names and their file extensions, and tells which formats are
 * lossy. Names must match exactly in lower case, extensions may be in any case, and unknown text
 * gives nullopt.
 */
#include "TrackFormat.h"

std::optional<TrackFormat> trackFormatNamed (const std::string& name)
{
    if (name == "wav") return TrackFormat::wav;
    if (name == "aiff") return TrackFormat::aiff;
    if (name == "flac") return TrackFormat::flac;
    if (name == "mp3") return TrackFormat::mp3;
    if (name == "opus") return TrackFormat::opus;
    return std::nullopt;
}

std::optional<TrackFormat> trackFormatOfExtension (const juce::String& extension)
{
    const auto lower = extension.toLowerCase();
    if (lower == ".wav") return TrackFormat::wav;
    // Both spellings are read as AIFF, but extensionOf gives back only .aiff.
    if (lower == ".aif" || lower == ".aiff") return TrackFormat::aiff;
    if (lower == ".flac") return TrackFormat::flac;
    if (lower == ".mp3") return TrackFormat::mp3;
    if (lower == ".opus") return TrackFormat::opus;
    return std::nullopt;
}

juce::String extensionOf (TrackFormat format)
{
    switch (format)
    {
        case TrackFormat::aiff: return ".aiff";
        case TrackFormat::flac: return ".flac";
        case TrackFormat::mp3: return ".mp3";
        case TrackFormat::opus: return ".opus";
        case TrackFormat::wav: break;
    }
    // WAV leaves the switch to end here, so the function returns a value on every path.
    return ".wav";
}

bool isLossy (TrackFormat format)
{
    return format == TrackFormat::mp3 || format == TrackFormat::opus;
}
