#include "engine/analysis/TrackMeasurement.h"
#include "engine/track/TrackWriter.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

namespace
{
TrackTags albumTrack()
{
    TrackTags tags;
    for (const auto* field : { "title=Night Drive", "artist=Orla Brenn", "album=Öresund", "track=3", "isrc=GB-AYE-25-00001" })
        EXPECT_FALSE (tags.set (field));
    return tags;
}

juce::String propertyOf (const TagLib::PropertyMap& properties, const char* name)
{
    return properties.contains (name) ? juce::String::fromUTF8 (properties[name].front().toCString (true)) : juce::String();
}
}

// Each format carries the tags where its players look, read back here by
// TagLib as any player reads them; the audio stays as it was.
TEST (TrackTags, EveryFormatCarriesTitleArtistAlbumTrackAndIsrc)
{
    const struct
    {
        TrackFormat format;
        bool holdsIsrc;
    } cases[] = { { TrackFormat::wav, false }, { TrackFormat::aiff, true }, { TrackFormat::flac, true }, { TrackFormat::mp3, true },
                  { TrackFormat::opus, true } };

    AudioFixtures::ScratchFolder folder;
    const auto track = AudioFixtures::tone (2, 48000 + 517, 48000.0, 0.4f);
    for (const auto& c : cases)
    {
        const auto file = folder.file ("Master" + extensionOf (c.format));
        SCOPED_TRACE (file.getFileName());
        ExportSettings settings;
        settings.format = c.format;
        settings.tags = albumTrack();
        const auto written = writeProcessedTrack (track, 48000.0, settings, file);
        ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();

        const TagLib::FileRef tagged (file.getFullPathName().toRawUTF8());
        ASSERT_FALSE (tagged.isNull());
        const auto properties = tagged.file()->properties();
        EXPECT_EQ (propertyOf (properties, "TITLE"), "Night Drive");
        EXPECT_EQ (propertyOf (properties, "ARTIST"), "Orla Brenn");
        EXPECT_EQ (propertyOf (properties, "ALBUM"), juce::String::fromUTF8 ("Öresund"));
        EXPECT_EQ (propertyOf (properties, "TRACKNUMBER"), "3");
        EXPECT_EQ (propertyOf (properties, "ISRC"), c.holdsIsrc ? "GBAYE2500001" : "");
        if (c.format == TrackFormat::wav)
        {
            // In the broadcast extension's description instead, a version 1 bext of 602 bytes.
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            const auto* begin = static_cast<const char*> (bytes.getData());
            const auto* chunk = std::search (begin, begin + bytes.getSize(), "bext", "bext" + 4);
            ASSERT_NE (chunk, begin + bytes.getSize());
            EXPECT_EQ (juce::ByteOrder::littleEndianInt (chunk + 4), 602u);
            EXPECT_EQ (juce::String (chunk + 8, 17), "ISRC:GBAYE2500001");
            EXPECT_EQ (juce::String (chunk + 8 + 256, 10), "Velmora II");
        }

        const std::atomic<bool> interrupted { false };
        const auto frames = std::llround (measureTrackFile (file, {}, interrupted, [] (float) {}).track.value().analysis.seconds * 48000.0);
        EXPECT_NEAR ((double) frames, track.getNumSamples(), 0.5) << "the tags moved no audio";
    }
}

TEST (TrackTags, FieldsAreCheckedAsTheyAreSet)
{
    const std::pair<const char*, const char*> refused[] = {
        { "title", "KEY=VALUE" },  { "composer=Me", "title, artist, album, track and isrc" },
        { "track=0", "whole number" }, { "track=two", "whole number" },
        { "isrc=GB123", "twelve characters" }, { "isrc=GBAYE25000O1", "twelve characters" },
    };
    for (const auto& [field, reason] : refused)
    {
        TrackTags tags;
        const auto problem = tags.set (field);
        ASSERT_TRUE (problem) << field;
        EXPECT_NE (problem->find (reason), std::string::npos) << *problem;
        EXPECT_TRUE (tags.isEmpty()) << field;
    }
    TrackTags tags;
    EXPECT_FALSE (tags.set ("ISRC=gbaye2500001"));
    EXPECT_EQ (tags.isrc, "GBAYE2500001");
}
