/*
 * Turns an album into a small XML text and back. Writing builds the whole text in memory and hands
 * it to the file replacement. Reading takes the file's text, parses it and gives either a complete
 * album or nothing. Both directions share the two rule names, so a saved rule reads back as the
 * same one.
 */
#include "AlbumList.h"

#include "FileReplacement.h"
#include "XmlReading.h"

#include <algorithm>
#include <cmath>

namespace
{
// These words are stored in the files: after changing one, lists saved with it would be refused.
constexpr const char* albumGainName = "album-gain";
constexpr const char* everyTrackName = "every-track";
}

juce::String albumListText (const AlbumList& album)
{
    juce::XmlElement root ("ALBUM");
    root.setAttribute ("rule", album.rule == AlbumList::Rule::albumGain ? albumGainName : everyTrackName);
    root.setAttribute ("target", album.targetLufs);
    root.setAttribute ("pattern", album.namePattern);
    // An empty artist or title is left out, and reads back as empty because a missing attribute
    // gives an empty string.
    for (const auto& [name, value] : { std::pair { "artist", &album.artist }, { "title", &album.title } })
        if (value->isNotEmpty())
            root.setAttribute (name, *value);
    for (const auto& track : album.tracks)
    {
        auto* element = root.createNewChildElement ("TRACK");
        element->setAttribute ("path", track.file.getFullPathName());
        if (track.presetName.isNotEmpty())
            element->setAttribute ("preset", track.presetName);
    }
    return root.toString();
}

std::optional<AlbumList> parseAlbumList (const juce::String& text, const juce::File& folder, juce::String& problem)
{
    const auto root = parseXmlText (text, problem);
    if (root == nullptr)
        return std::nullopt;
    if (! root->hasTagName ("ALBUM"))
    {
        problem = "it is not an album list";
        return std::nullopt;
    }

    AlbumList album;
    // A missing rule counts as album gain, but an unknown one is refused, as guessing would change
    // the loudness of the masters.
    const auto rule = root->getStringAttribute ("rule", albumGainName);
    if (rule != albumGainName && rule != everyTrackName)
    {
        problem = "its loudness rule '" + rule + "' is not one this version knows";
        return std::nullopt;
    }
    album.rule = rule == albumGainName ? AlbumList::Rule::albumGain : AlbumList::Rule::everyTrackToTarget;
    // A missing target keeps the default of -14. A target of -50 becomes -40 and one of 3 becomes
    // 0; the finite test comes first because clamp would pass a NaN through.
    const auto target = root->getDoubleAttribute ("target", album.targetLufs);
    album.targetLufs = std::isfinite (target) ? std::clamp (target, AlbumList::lowestTarget, AlbumList::highestTarget) : album.targetLufs;
    album.namePattern = root->getStringAttribute ("pattern", AlbumList::defaultPattern);
    album.artist = root->getStringAttribute ("artist");
    album.title = root->getStringAttribute ("title");

    for (const auto* element : root->getChildWithTagNameIterator ("TRACK"))
    {
        const auto path = element->getStringAttribute ("path");
        if (path.isEmpty())
        {
            // One track without a path refuses the whole list, so an album never loads with a
            // track silently dropped.
            problem = "a track in it has no path";
            return std::nullopt;
        }
        album.tracks.push_back ({ folder.getChildFile (path), element->getStringAttribute ("preset") });
    }
    return album;
}

juce::Result writeAlbumList (const AlbumList& album, const juce::File& file)
{
    return replaceFileContents (file, albumListText (album));
}

std::optional<AlbumList> readAlbumList (const juce::File& file, juce::String& problem)
{
    const auto text = readUtf8File (file, problem);
    return text ? parseAlbumList (*text, file.getParentDirectory(), problem) : std::nullopt;
}
