#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// An album as the person put it together: its tracks in order, each with
// the preset it is mastered with (none: the knobs as they are), the one
// loudness rule for all of them, the pattern its files are named by, and
// who and what it is.
struct AlbumList
{
    enum class Rule
    {
        everyTrackToTarget,
        albumGain // the loudest track to the target, the others as far under it as in the sources
    };

    struct Track
    {
        juce::File file;
        juce::String presetName; // empty for the knobs as they are
        bool operator== (const Track& other) const { return file == other.file && presetName == other.presetName; }
    };

    static constexpr double lowestTarget = -40.0, highestTarget = 0.0;
    static constexpr const char* defaultPattern = "{number} {title}";

    std::vector<Track> tracks;
    Rule rule = Rule::albumGain;
    double targetLufs = -14.0;
    juce::String namePattern = defaultPattern;
    juce::String artist, title; // tagged into every file when given

    bool operator== (const AlbumList& other) const
    {
        return tracks == other.tracks && rule == other.rule && targetLufs == other.targetLufs && namePattern == other.namePattern
            && artist == other.artist && title == other.title;
    }
};

// The list as the text of its file. Paths are absolute.
juce::String albumListText (const AlbumList& album);

// The list a file's text holds, or none with `problem` saying why. A path
// written relative is taken from `folder`, where the file lies; a target
// outside what the album view offers is brought into it.
std::optional<AlbumList> parseAlbumList (const juce::String& text, const juce::File& folder, juce::String& problem);

// Whole or not at all, as every data file is written.
juce::Result writeAlbumList (const AlbumList& album, const juce::File& file);
std::optional<AlbumList> readAlbumList (const juce::File& file, juce::String& problem);
