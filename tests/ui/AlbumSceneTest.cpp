#include "MainScreenTestFixture.h"
#include "engine/analysis/TrackAnalysis.h"

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

using namespace ScreenDriver;

namespace
{
class AlbumScreen : public MainScreen
{
protected:
    AlbumScreen() { click (scene.albumButton); }

    // Broadband noise at `level`, and its loudness.
    double writeSong (const juce::String& name, float level)
    {
        const auto song = AudioFixtures::broadbandNoise (level, 5.0, 44100.0);
        EXPECT_TRUE (AudioFixtures::write (folder.file (name), song, 44100.0));
        return *integratedLoudnessOf (song, 44100.0);
    }

    bool workEnds()
    {
        return runUntil ([this] { return ! album.isWorking(); }, 60000);
    }

    AlbumScene& album = scene.albumScene;
};
}

// The album as a musician makes one: three tracks added, the last moved to
// the front, mastered with album gain and saved into a folder. The files
// keep the sources' distances under the loudest, which is at the target,
// and are named and numbered in the new order. The main screen's track,
// master and knobs are left as they were; quitting asks while the album's
// masters are unsaved, and not once they are saved.
TEST_F (AlbumScreen, ThreeTracksReorderedMasteredWithAlbumGainAndSaved)
{
    ASSERT_TRUE (album.isVisible());
    ASSERT_TRUE (scene.isCoveredByOverlay());
    const std::map<juce::String, double> loudness { { "Opener", writeSong ("Opener.wav", 0.2f) },
                                                    { "Ballad", writeSong ("Ballad.flac", 0.1f) },
                                                    { "Single", writeSong ("Single.wav", 0.4f) } };
    album.filesDropped ({ folder.file ("Opener.wav").getFullPathName(), folder.file ("Ballad.flac").getFullPathName() }, 10, 10);
    album.addTracks ({ folder.file ("Single.wav") });
    ASSERT_EQ (album.getNumRows(), 3);

    album.trackList.selectRow (2);
    click (album.upButton);
    click (album.upButton);
    EXPECT_FALSE (album.upButton.isEnabled()) << "the first row goes no higher";
    album.showTargetLoudness (-11.0);
    album.artistEditor.setText ("Orla Brenn", true);
    const auto knobs = readMasteringParameters();

    click (album.processButton);
    EXPECT_TRUE (album.isWorking());
    EXPECT_TRUE (album.progressBar.isVisible());
    ASSERT_TRUE (workEnds());
    ASSERT_TRUE (album.saveButton.isEnabled()) << album.messageLabel.getText();
    saveArtefact (scene, "album-mastered.png");

    auto quits = 0;
    scene.askBeforeQuitting ([&quits] { ++quits; });
    ASSERT_NE (findAlert ("Discard the album's masters?"), nullptr);
    answerAlert ("Discard the album's masters?", 0);
    EXPECT_EQ (quits, 0);

    const auto into = folder.file ("Record");
    ASSERT_TRUE (into.createDirectory());
    album.saveAlbumInto (into);
    ASSERT_TRUE (workEnds());

    const auto loudest = loudness.at ("Single");
    const char* order[] = { "Single", "Opener", "Ballad" };
    for (int number = 1; number <= 3; ++number)
    {
        const auto title = juce::String (order[number - 1]);
        const auto file = into.getChildFile (juce::String (number).paddedLeft ('0', 2) + " " + title + ".wav");
        const auto analysis = analyseAudioFile (file);
        ASSERT_TRUE (analysis && analysis->integratedLufs) << file.getFileName() << ": " << album.messageLabel.getText();
        EXPECT_NEAR (*analysis->integratedLufs, -11.0 - (loudest - loudness.at (title)), 0.3) << file.getFileName();
        EXPECT_TRUE (album.statusOf (number - 1).startsWith ("Saved as " + file.getFileName())) << album.statusOf (number - 1);
        const TagLib::FileRef tagged (file.getFullPathName().toRawUTF8());
        ASSERT_FALSE (tagged.isNull());
        // A WAV file's tags are in its INFO chunk, which TagLib reads as properties.
        auto properties = tagged.file()->properties();
        EXPECT_EQ (juce::String (properties["TITLE"].toString().toCString (true)), title);
        EXPECT_EQ (juce::String (properties["ARTIST"].toString().toCString (true)), "Orla Brenn");
        EXPECT_EQ (juce::String (properties["TRACKNUMBER"].toString().toCString (true)), juce::String (number));
    }
    EXPECT_EQ (into.getNumberOfChildFiles (juce::File::findFiles), 3);

    EXPECT_EQ (processor->status.load(), Idle);
    EXPECT_EQ (readMasteringParameters(), knobs);
    scene.askBeforeQuitting ([&quits] { ++quits; });
    EXPECT_EQ (quits, 1);
}

// The list reopens with its order, presets, rule, target and pattern, from
// its own file and from the one the app keeps it in; a
// track gone since is marked, and a preset erased since stops PROCESS
// ALBUM with a reason rather than mastering with something else.
TEST_F (AlbumScreen, AListReopensAsSavedAndSaysWhatHasGoneSince)
{
    // As the app does once its data folder is found.
    const auto keptFile = juce::File (dataFolderPath).getChildFile ("album.xml");
    album.keepListIn (keptFile);
    writeSong ("One.wav", 0.3f);
    writeSong ("Two.wav", 0.2f);
    album.addTracks ({ folder.file ("One.wav"), folder.file ("Two.wav"), folder.file ("notes.txt") });
    EXPECT_EQ (album.getNumRows(), 2);
    EXPECT_TRUE (album.messageLabel.getText().contains ("notes.txt")) << album.messageLabel.getText();
    album.choosePreset (1, processor->presets.back().name);
    album.chooseRule (AlbumList::Rule::everyTrackToTarget);
    album.showTargetLoudness (-9.0);
    album.patternEditor.setText ("{title} {number}", true);
    album.albumTitleEditor.setText ("Night Drives", true);
    const auto listFile = folder.file ("Record.xml");
    album.saveList (listFile);
    const auto saved = album.list();

    // Kept in the data folder as it changed: the next start shows it again.
    AlbumScene nextStart;
    nextStart.keepListIn (keptFile);
    EXPECT_EQ (nextStart.list(), saved);

    AlbumScene reopened;
    reopened.presets = [this]() -> const std::vector<Preset>& { return processor->presets; };
    reopened.currentControls = [] { return AlbumScene::Controls { readMasteringParameters(), {}, 0.0 }; };
    folder.file ("One.wav").deleteFile();
    reopened.openList (listFile);
    EXPECT_EQ (reopened.list(), saved);
    EXPECT_EQ (reopened.statusOf (0), "Missing: no such file");
    EXPECT_EQ (reopened.ruleBox.getSelectedId(), 2);
    EXPECT_EQ (reopened.targetSlider.getValue(), -9.0);

    auto erased = processor->presets;
    processor->presets.pop_back();
    reopened.processAlbum();
    EXPECT_FALSE (reopened.isWorking());
    EXPECT_TRUE (reopened.messageLabel.getText().startsWith ("There is no preset named")) << reopened.messageLabel.getText();
    processor->presets = erased;
}
