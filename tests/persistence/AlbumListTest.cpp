#include "persistence/AlbumList.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

TEST (AlbumList, ReopensAsItWasSaved)
{
    AudioFixtures::ScratchFolder folder;
    AlbumList album;
    album.tracks = { { folder.file ("b side.wav"), "EDM" }, { folder.file (juce::String::fromUTF8 ("Öresund & \"Co\".flac")), {} } };
    album.rule = AlbumList::Rule::everyTrackToTarget;
    album.targetLufs = -9.5;
    album.namePattern = "{title} - {number}";
    album.artist = "Orla Brenn";
    album.title = juce::String::fromUTF8 ("Öresund");

    const auto file = folder.file ("album.xml");
    ASSERT_TRUE (writeAlbumList (album, file).wasOk());
    juce::String problem;
    const auto reopened = readAlbumList (file, problem);
    ASSERT_TRUE (reopened) << problem;
    EXPECT_EQ (*reopened, album);
}

TEST (AlbumList, ReadsWhatAPersonMayHaveWrittenAndRefusesWhatItCannotUse)
{
    const auto folder = juce::File ("/music/record");
    const struct
    {
        const char* text;
        const char* problem; // empty when it reads
        double target;
        const char* firstTrack;
    } cases[] = {
        { R"(<ALBUM><TRACK path="01.wav"/></ALBUM>)", "", -14.0, "/music/record/01.wav" },
        { R"(<ALBUM target="-80"><TRACK path="/elsewhere/x.wav"/></ALBUM>)", "", -40.0, "/elsewhere/x.wav" },
        { R"(<ALBUM target="nan"/>)", "", -14.0, "" },
        { R"(<ALBUM target="3"/>)", "", 0.0, "" },
        { R"(<PRESETS/>)", "it is not an album list", 0.0, "" },
        { R"(<ALBUM rule="loudest"/>)", "its loudness rule 'loudest' is not one this version knows", 0.0, "" },
        { R"(<ALBUM><TRACK/></ALBUM>)", "a track in it has no path", 0.0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::String problem;
        const auto album = parseAlbumList (c.text, folder, problem);
        if (*c.problem != 0)
        {
            EXPECT_FALSE (album);
            EXPECT_EQ (problem, c.problem);
            continue;
        }
        ASSERT_TRUE (album) << problem;
        EXPECT_EQ (album->targetLufs, c.target);
        EXPECT_EQ (album->tracks.empty() ? juce::String() : album->tracks.front().file.getFullPathName(), c.firstTrack);
    }
}
