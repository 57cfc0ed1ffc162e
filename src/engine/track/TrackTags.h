#pragma once

#include "TrackFormat.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// What a delivery file says about itself. Empty fields are not written.
struct TrackTags
{
    juce::String title, artist, album;
    int trackNumber = 0; // none when 0
    juce::String isrc;   // as CCXXXYYNNNNN, twelve characters

    bool isEmpty() const { return title.isEmpty() && artist.isEmpty() && album.isEmpty() && trackNumber == 0 && isrc.isEmpty(); }

    // Sets one field from "KEY=VALUE" (title, artist, album, track, isrc, in
    // any case); the reason when it cannot.
    std::optional<std::string> set (const std::string& keyAndValue);
};

// Writes `tags` into the complete file open at `descriptor`, which it
// closes: Vorbis comments in FLAC and Opus, ID3v2.4 in MP3 and AIFF, a
// LIST/INFO chunk in WAV (whose ISRC the writer put in its bext chunk).
// False when the file could not be read or saved.
bool writeTrackTags (int descriptor, TrackFormat format, const TrackTags& tags);
