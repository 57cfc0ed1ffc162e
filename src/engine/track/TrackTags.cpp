/*
 * Parses KEY=VALUE text into a set of tags and writes such a set into a finished audio file
 * through TagLib. Writing wraps the open descriptor in a stream and hands it to the TagLib class
 * for the format. FLAC, Opus and AIFF share one path through a property map, while MP3 and WAV
 * also choose which kind of tag is saved and strip the others.
 */
#include "TrackTags.h"

#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/rifffile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

#include <regex>

namespace
{
TagLib::String text (const juce::String& value)
{
    // The encoding is named because TagLib reads a plain char pointer as Latin-1 by default, which
    // would garble accented letters.
    return TagLib::String (value.toRawUTF8(), TagLib::String::UTF8);
}

// The names TagLib gives the fields in every format that has them.
TagLib::PropertyMap propertiesOf (const TrackTags& tags)
{
    // A track number of 0 becomes an empty string, so the loop leaves it out like any other empty
    // field.
    TagLib::PropertyMap properties;
    const std::pair<const char*, juce::String> fields[] = { { "TITLE", tags.title },
                                                            { "ARTIST", tags.artist },
                                                            { "ALBUM", tags.album },
                                                            { "TRACKNUMBER", tags.trackNumber > 0 ? juce::String (tags.trackNumber) : juce::String() },
                                                            { "ISRC", tags.isrc } };
    for (const auto& [name, value] : fields)
        if (value.isNotEmpty())
            properties.replace (name, TagLib::StringList (text (value)));
    return properties;
}

template <typename File>
bool saveProperties (File& file, const TrackTags& tags)
{
    // This changes the tags in memory only; the save puts them into the file.
    file.setProperties (propertiesOf (tags));
    return file.save();
}

bool writeTo (TagLib::IOStream& stream, TrackFormat format, const TrackTags& tags)
{
    switch (format)
    {
        case TrackFormat::flac:
        {
            // The false skips reading audio properties such as the duration, which tagging does
            // not need. The other formats pass it too.
            TagLib::FLAC::File file (&stream, TagLib::ID3v2::FrameFactory::instance(), false);
            return file.isValid() && saveProperties (file, tags);
        }
        case TrackFormat::opus:
        {
            TagLib::Ogg::Opus::File file (&stream, false);
            return file.isValid() && saveProperties (file, tags);
        }
        case TrackFormat::mp3:
        {
            TagLib::MPEG::File file (&stream, TagLib::ID3v2::FrameFactory::instance(), false);
            // Passing true creates the ID3v2 tag when the file has none, so the pointer can be
            // used directly.
            file.ID3v2Tag (true)->setProperties (propertiesOf (tags));
            return file.isValid() && file.save (TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4);
        }
        case TrackFormat::aiff:
        {
            TagLib::RIFF::AIFF::File file (&stream, false);
            return file.isValid() && saveProperties (file, tags);
        }
        case TrackFormat::wav:
        {
            TagLib::RIFF::WAV::File file (&stream, false);
            auto* info = file.InfoTag();
            // Here empty text, or track 0 below, removes the INFO field instead of storing a blank
            // one.
            info->setTitle (text (tags.title));
            info->setArtist (text (tags.artist));
            info->setAlbum (text (tags.album));
            info->setTrack ((unsigned int) tags.trackNumber);
            return file.isValid() && file.save (TagLib::RIFF::WAV::File::Info, TagLib::File::StripOthers);
        }
    }
    return false;
}
}

// A refused value leaves the field as it was, while an empty title, artist or album is accepted
// and clears it.
std::optional<std::string> TrackTags::set (const std::string& keyAndValue)
{
    // Splits at the first equals sign, so "title=A=B" gives the title "A=B".
    const auto equals = keyAndValue.find ('=');
    if (equals == std::string::npos)
        return "a tag is KEY=VALUE, not '" + keyAndValue + "'";
    const auto key = juce::String (keyAndValue.substr (0, equals)).toLowerCase();
    const auto value = juce::String::fromUTF8 (keyAndValue.substr (equals + 1).c_str()).trim();
    if (key == "title")
        title = value;
    else if (key == "artist")
        artist = value;
    else if (key == "album")
        album = value;
    else if (key == "track")
    {
        // At most four digits keeps the number within 1 to 9999: "0007" is taken as 7, "0000" is
        // refused. The empty test is separate because containsOnly accepts an empty string.
        if (! value.containsOnly ("0123456789") || value.isEmpty() || value.length() > 4 || value.getIntValue() == 0)
            return "a track number is a whole number from 1, not '" + value.toStdString() + "'";
        trackNumber = value.getIntValue();
    }
    else if (key == "isrc")
    {
        // Country, registrant, year, designation: GBAYE2500001. Hyphens as printed are dropped.
        const auto code = value.removeCharacters ("-").toUpperCase();
        // The whole code must match: "gb-aye-25-00001" has become GBAYE2500001 by now and passes,
        // while a missing digit fails.
        if (! std::regex_match (code.toStdString(), std::regex ("[A-Z]{2}[A-Z0-9]{3}[0-9]{7}")))
            return "an ISRC is twelve characters such as GBAYE2500001, not '" + value.toStdString() + "'";
        isrc = code;
    }
    else
        return "the tags are title, artist, album, track and isrc, not '" + key.toStdString() + "'";
    return std::nullopt;
}

bool writeTrackTags (int descriptor, TrackFormat format, const TrackTags& tags)
{
    // The TagLib file objects use this stream through a pointer, so it has to outlive them; they
    // end inside writeTo.
    TagLib::FileStream stream (descriptor);
    return stream.isOpen() && writeTo (stream, format, tags);
}
