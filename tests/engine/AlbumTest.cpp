/*
 * Renders albums of generated noise, saves the masters and measures or reads back the files, so
 * the checks rest on what reached the disk. The album fixture writes sources and fills a job, the
 * mastering run turns that job into one master entry per track, and a helper saves those entries
 * into a folder. Entries keep the job's order throughout, failed ones included, so an index means
 * the same track at each stage. File naming is also tested alone, and cancelling from a second
 * thread.
 */
#include "engine/album/AlbumSaving.h"
#include "engine/analysis/TrackAnalysis.h"
#include "engine/parameters/ControlValues.h"
#include "persistence/PresetText.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <thread>

namespace
{
// The sources live in the scratch folder, so the fixture must outlive the run that reads them.
// Loudness and job tracks are appended together and share an index until a test inserts a track of
// its own.
struct Album
{
    AudioFixtures::ScratchFolder folder;
    AlbumJob job;
    std::vector<double> sourceLoudness;

    explicit Album (std::initializer_list<std::pair<const char*, float>> tracks)
    {
        for (const auto& [name, level] : tracks)
        {
            const auto source = AudioFixtures::broadbandNoise (level, 5.0, 44100.0);
            AudioFixtures::write (folder.file (name), source, 44100.0);
            // Measured on the samples in memory, so the reference owes nothing to the file's
            // encoding.
            sourceLoudness.push_back (*integratedLoudnessOf (source, 44100.0));
            job.tracks.push_back ({ folder.file (name), controlParameters (factoryPresets().front()) });
        }
        job.targetLufs = -12.0;
    }
};

// The interrupt flag is const and false, so a save made here is never stopped halfway, and its
// progress is dropped.
std::vector<SavedAlbumTrack> save (const std::vector<AlbumMaster>& masters, const juce::File& into, TrackFormat format = TrackFormat::wav)
{
    ExportSettings settings;
    settings.format = format;
    const std::atomic<bool> interrupted { false };
    std::atomic<float> progress { 0.0f };
    return saveAlbum (masters, settings, into, AlbumList::defaultPattern, false, interrupted, progress);
}

// Minus infinity stands for an unreadable file or one without a loudness, so a comparison with a
// target fails instead of dereferencing nothing.
double loudnessOf (const juce::File& file)
{
    const auto analysis = analyseAudioFile (file);
    return analysis && analysis->integratedLufs ? *analysis->integratedLufs : -HUGE_VAL;
}
}

// Each rule, as the saved files measure: album gain keeps the sources'
// distances under the loudest, which goes to the target.
TEST (AlbumMastering, EachRuleBringsTheSavedFilesWhereItSays)
{
    for (const auto rule : { AlbumList::Rule::albumGain, AlbumList::Rule::everyTrackToTarget })
    {
        SCOPED_TRACE (rule == AlbumList::Rule::albumGain ? "album gain" : "every track");
        // The loudest track is in the middle, so a rule that took the first or last one as its
        // reference would fail.
        Album album { { "Intro.wav", 0.2f }, { "Single.wav", 0.4f }, { "Outro.wav", 0.1f } };
        album.job.rule = rule;
        AlbumMastering mastering;
        const auto masters = mastering.run (album.job);
        EXPECT_EQ (mastering.progress(), 1.0f);

        // Masters go beside their sources; the number in front keeps "01 Intro.wav" apart from
        // "Intro.wav".
        const auto saved = save (masters, album.folder.file ({}));
        ASSERT_EQ (saved.size(), 3u);
        const auto loudest = *std::max_element (album.sourceLoudness.begin(), album.sourceLoudness.end());
        const char* names[] = { "01 Intro.wav", "02 Single.wav", "03 Outro.wav" };
        for (size_t i = 0; i < saved.size(); ++i)
        {
            EXPECT_EQ (saved[i].file, album.folder.file (names[i]));
            // With sources at -14 and -20 LUFS, album gain puts the louder at -12 and the other at
            // -12 - 6 = -18; the other rule puts both at -12.
            const auto expected = rule == AlbumList::Rule::albumGain ? -12.0 - (loudest - album.sourceLoudness[i]) : -12.0;
            EXPECT_NEAR (loudnessOf (saved[i].file), expected, 0.3) << names[i];
        }
    }
}

// A track that cannot be read is reported and the album goes on without it;
// saving again writes beside the first files, never over them, and the tags
// carry each track's title and number.
TEST (AlbumMastering, AMissingTrackIsReportedAndNothingIsWrittenOver)
{
    Album album { { "One.wav", 0.3f }, { "Two.wav", 0.2f } };
    // Gone.wav is never written. Placed between the two good tracks, it shows whether a failure
    // shifts the numbers after it.
    album.job.tracks.insert (album.job.tracks.begin() + 1, { album.folder.file ("Gone.wav"), album.job.tracks.front().parameters });
    AlbumMastering mastering;
    const auto masters = mastering.run (album.job);
    ASSERT_EQ (masters.size(), 3u);
    EXPECT_TRUE (masters[1].failure.isNotEmpty());
    EXPECT_EQ (masters[1].master, juce::File());
    EXPECT_TRUE (masters[0].failure.isEmpty() && masters[2].failure.isEmpty()) << masters[0].failure << masters[2].failure;

    // A folder of its own, so that counting its files counts saved masters alone.
    const auto into = album.folder.file ("out");
    ASSERT_TRUE (into.createDirectory());
    const auto first = save (masters, into, TrackFormat::flac);
    const auto again = save (masters, into, TrackFormat::flac);
    EXPECT_EQ (first[0].file.getFileName(), "01 One.flac");
    // The failed track keeps its place in the result with an empty file, and Two stays number 3.
    EXPECT_EQ (first[1].file, juce::File());
    EXPECT_EQ (first[2].file.getFileName(), "03 Two.flac");
    EXPECT_EQ (again[0].file.getFileName(), "01 One (2).flac");
    EXPECT_EQ (again[2].file.getFileName(), "03 Two (2).flac");
    // Two saves of two good tracks; the missing one leaves no file.
    EXPECT_EQ (into.getNumberOfChildFiles (juce::File::findFiles), 4);

    const TagLib::FileRef tagged (first[2].file.getFullPathName().toRawUTF8());
    ASSERT_FALSE (tagged.isNull());
    EXPECT_EQ (juce::String (tagged.tag()->title().toCString (true)), "Two");
    EXPECT_EQ (tagged.tag()->track(), 3u);
}

// Only the path is computed, so the folder need not exist. The number is padded to two digits, a
// slash in the pattern becomes a dash ("../x" gives "..-x") and so cannot leave the folder, a
// blank pattern falls back to number and title, and an empty name becomes the number.
TEST (AlbumMastering, APatternNamesAFileInTheFolderAlone)
{
    const juce::File folder ("/music/out");
    const struct
    {
        const char* pattern;
        const char* title;
        const char* name;
    } cases[] = {
        { "{number} {title}", "Night Drive", "/music/out/07 Night Drive.wav" },
        { "{title} ({number})", "Night Drive", "/music/out/Night Drive (07).wav" },
        { "../{title}", "x", "/music/out/..-x.wav" },
        { "   ", "Night Drive", "/music/out/07 Night Drive.wav" },
        { "{title}", "", "/music/out/07.wav" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (albumTrackFile (folder, c.pattern, 7, c.title, TrackFormat::wav).getFullPathName(), c.name) << c.pattern;
}

// CANCEL stops the run within a track: what was not mastered has no master.
TEST (AlbumMastering, ACancelStopsTheRunAndLeavesTheRestUnmastered)
{
    Album album { { "One.wav", 0.3f }, { "Two.wav", 0.2f }, { "Three.wav", 0.1f } };
    AlbumMastering mastering;
    std::vector<AlbumMaster> masters;
    std::thread worker ([&] { masters = mastering.run (album.job); });
    // Waits until the run has made some progress, so that the cancel lands inside it and not
    // before it starts.
    while (mastering.progress() == 0.0f)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    mastering.cancel();
    // The worker assigns the masters, so they may be read only after the join.
    worker.join();
    ASSERT_EQ (masters.size(), 3u);
    // Only the last track is checked: how many finish before the cancel depends on timing.
    EXPECT_EQ (masters.back().master, juce::File());
    EXPECT_LT (mastering.progress(), 1.0f);
}
