/*
 * Drives the save screen on its own, with a processor that already holds a finished master, and
 * inspects the files it leaves in a scratch folder. The tests click the choices and then call
 * fileChosen in place of the system's file dialog. The write goes on in a worker, so each test
 * waits for it to end before looking at the file, the alerts or the screen. Together they cover
 * the choice of format and depth, naming, overwriting, refusal, cancelling, lossy encoding and
 * tags.
 */
#include "ScreenDriver.h"
#include "engine/analysis/DeliveredTrack.h"
#include "engine/parameters/MasteringParameters.h"
#include "engine/processor/ProcessorTypeI.h"
#include "support/AudioFixtures.h"
#include "ui/export/SaveScene.h"

#include <gtest/gtest.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>
#include <unistd.h>

using namespace ScreenDriver;

namespace
{
// Each test gets a fresh folder, processor and screen, in the state that follows a finished job: a
// buffer is set and the status is Processed.
class SaveScreen : public ::testing::Test
{
protected:
    SaveScreen()
    {
        scene.processor = processor;
        scene.setBounds (0, 0, 1040, 540);
        scene.setVisible (true);
        // The folder is kept as text with a closing slash, so a file name can be appended to it
        // directly.
        processor->fileFolder = folder.file ({}).getFullPathName() + "/";
        processor->fileBaseName = "Mix 03";
        // A tenth of a second in stereo, 4800 frames at 48 kHz, keeps the saves short.
        processor->setProcessedBuffer (std::make_shared<juce::AudioBuffer<float>> (AudioFixtures::tone (2, 4800, 48000.0)), 48000.0);
        processor->status = Processed;
    }

    // Alerts are windows of their own and could stay open into the next test, where a search by
    // title would find them.
    ~SaveScreen() override { closeAllAlerts(); }

    // The write runs on a worker: the screen hears of its end when it polls.
    bool writingEnds()
    {
        // runUntil keeps the message loop going; simply sleeping would give the screen no chance
        // to poll the worker.
        return runUntil ([this] { return ! scene.isWriting(); });
    }

    // Declared first and so destroyed last: the folder outlasts the screen and processor that work
    // in it.
    AudioFixtures::ScratchFolder folder;
    std::shared_ptr<ProcessorTypeI> processor = std::make_shared<ProcessorTypeI>();
    SaveScene scene;
};
}

TEST_F (SaveScreen, LaysOutItsChoices)
{
    const std::pair<juce::Component*, juce::Rectangle<int>> placements[] = {
        { &scene.closeButton, { 988, 20, 32, 32 } },  { &scene.bitDepthLabel, { 300, 100, 440, 30 } },
        { &scene.bits32Button, { 510, 130, 100, 25 } }, { &scene.ditherBox, { 300, 205, 160, 25 } },
        { &scene.aiffButton, { 405, 280, 100, 25 } },  { &scene.flacButton, { 510, 280, 100, 25 } },
        { &scene.saveButton, { 300, 330, 100, 30 } },
    };
    for (const auto& [component, bounds] : placements)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
}

// Only WAV holds 32 bits: AIFF and FLAC take the choice away, rather than
// refusing after the dialog.
TEST_F (SaveScreen, ThirtyTwoBitsAreOfferedForWavAlone)
{
    // Starting from 32 bits makes the fall to 24 visible when the type changes.
    click (scene.bits32Button);
    for (auto* type : { &scene.aiffButton, &scene.flacButton })
    {
        click (*type);
        EXPECT_FALSE (scene.bits32Button.isEnabled());
        EXPECT_EQ (scene.bitDepth, 24) << "32 bits give way to 24";
        // A click on the disabled button must not bring 32 bits back.
        click (scene.bits32Button);
        EXPECT_EQ (scene.bitDepth, 24);
        click (scene.wavButton);
        EXPECT_TRUE (scene.bits32Button.isEnabled());
        // Back to 32 bits, so that the second type starts from the same state as the first.
        click (scene.bits32Button);
    }

    click (scene.flacButton);
    // The name has no extension, so the chosen type supplies it and the file becomes Out.flac.
    scene.fileChosen (folder.file ("Out"));
    ASSERT_TRUE (writingEnds());
    const auto reader = AudioFixtures::reader (folder.file ("Out.flac"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "FLAC file");
    EXPECT_EQ (reader->bitsPerSample, 24u);
}

TEST_F (SaveScreen, ThirtyTwoBitsGreyTheDitherBoxAndTheChoicesLatch)
{
    click (scene.bits32Button);
    EXPECT_EQ (scene.bitDepth, 32);
    EXPECT_FALSE (scene.ditherBox.isEnabled());
    EXPECT_TRUE (scene.bits32Button.isActive);
    EXPECT_FALSE (scene.bits16Button.isActive);

    click (scene.bits24Button);
    EXPECT_TRUE (scene.ditherBox.isEnabled());
    click (scene.aiffButton);
    EXPECT_EQ (scene.fileFormat, "aiff");
    EXPECT_FALSE (scene.wavButton.isActive);
    // The suggestion joins the track's folder and base name with the chosen type's extension.
    EXPECT_EQ (scene.suggestedFile(), folder.file ("Mix 03.velmora.aiff"));
}

TEST_F (SaveScreen, TheConfirmedFileIsWrittenInTheTypeItsNameSays)
{
    const struct
    {
        // A known extension in the typed name wins over the chosen type, whatever its case:
        // Out.WAV is written as WAV though AIFF is chosen. An unknown ending is taken as part of
        // the name and gets the type's extension after it, so Out.ogg becomes Out.ogg.wav.
        const char* typed;
        const char* chosenType;
        const char* written;
        const char* format;
    } cases[] = {
        { "Out", "wav", "Out.wav", "WAV file" },
        { "Out.aiff", "wav", "Out.aiff", "AIFF file" },
        { "Out.AIF", "wav", "Out.AIF", "AIFF file" },
        { "Out.WAV", "aiff", "Out.WAV", "WAV file" },
        { "Out.velmora", "aiff", "Out.velmora.aiff", "AIFF file" },
        { "Out.ogg", "wav", "Out.ogg.wav", "WAV file" },
        { "Out.flac", "aiff", "Out.flac", "FLAC file" },
    };
    for (const auto& c : cases)
    {
        click (juce::String (c.chosenType) == "wav" ? scene.wavButton : scene.aiffButton);
        // A successful save hides the screen, so it is shown again for each case.
        scene.setVisible (true);
        scene.fileChosen (folder.file (c.typed));
        ASSERT_TRUE (writingEnds());
        EXPECT_FALSE (scene.isVisible()) << c.typed;
        const auto reader = AudioFixtures::reader (folder.file (c.written));
        ASSERT_NE (reader, nullptr) << c.written;
        EXPECT_EQ (reader->getFormatName(), c.format) << c.typed;
        EXPECT_EQ (reader->lengthInSamples, 4800);
        // Hidden files are counted too, so a temporary file left beside the result would fail
        // this.
        EXPECT_EQ (folder.file ("").getNumberOfChildFiles (juce::File::findFiles), 1) << c.typed << ": nothing but the confirmed file";
        // Removed so that the next case again expects exactly one file.
        folder.file (c.written).deleteFile();
    }
}

TEST_F (SaveScreen, ANameItExtendsIsAskedAboutAndTheLoadedTrackIsNeverReplaced)
{
    const auto existing = folder.file ("Out.wav");
    ASSERT_TRUE (existing.replaceWithText ("the user's earlier file"));
    // Cancel comes first, while the earlier file is still there to be kept; the second pass
    // replaces it.
    for (const auto answer : { 0, 1 })
    {
        scene.fileChosen (folder.file ("Out"));
        // The dialog only saw the name Out, so it could not have asked about Out.wav; the screen
        // has to ask itself.
        ASSERT_TRUE (findAlert ("Replace file") != nullptr);
        EXPECT_EQ (existing.loadFileAsString(), "the user's earlier file") << "nothing is written before the answer";
        answerAlert ("Replace file", answer);
        ASSERT_TRUE (writingEnds());
        // The earlier text is a few dozen bytes long, while 4800 stereo frames take 19200 bytes
        // even at 16 bits, so the size tells which of the two is there.
        EXPECT_EQ (existing.getSize() > 1000, answer == 1);
    }

    const auto loaded = folder.file ("Mix 03.wav");
    ASSERT_TRUE (loaded.replaceWithText ("the loaded track"));
    processor->setSourceFile (std::make_shared<juce::File> (loaded));
    const auto sameByAnotherName = folder.file ("Linked.wav");
    // A hard link gives the same file a second path. Comparing paths would miss it, so this checks
    // that the file itself is recognised before it is overwritten.
    ASSERT_EQ (link (loaded.getFullPathName().toRawUTF8(), sameByAnotherName.getFullPathName().toRawUTF8()), 0);
    scene.setVisible (true);
    scene.fileChosen (sameByAnotherName);
    EXPECT_TRUE (alertMessage ("Save failed").contains ("is the loaded track")) << alertMessage ("Save failed");
    EXPECT_EQ (loaded.loadFileAsString(), "the loaded track");
    EXPECT_TRUE (scene.isVisible());
}

TEST_F (SaveScreen, FailuresAreShownAndTheScreenStaysOpen)
{
    scene.fileChosen (folder.file ("missing folder/Out.wav"));
    ASSERT_TRUE (writingEnds());
    // The reason comes from the worker's result, so the alert may need a few more turns of the
    // message loop.
    ASSERT_TRUE (runUntil ([] { return findAlert ("Save failed") != nullptr; }));
    EXPECT_TRUE (scene.isVisible());
    EXPECT_TRUE (alertMessage ("Save failed").contains ("folder does not exist"));
    closeAllAlerts();

    // An empty file stands for a dialog closed without a choice, which is not an error and must
    // raise no alert.
    scene.fileChosen ({});
    EXPECT_TRUE (scene.isVisible()) << "a cancelled dialog writes nothing and keeps the screen";
    EXPECT_EQ (findAlert ("Save failed"), nullptr);
}

TEST_F (SaveScreen, RefusesWithNothingProcessedOrWhileAJobRuns)
{
    // The first case has a finished buffer but a running job; the second has no job running but an
    // empty buffer. Either one is enough to refuse.
    for (const auto& [status, empty] : { std::pair (Processing, false), std::pair (Loaded, true) })
    {
        processor->status = status;
        if (empty)
            processor->setProcessedBuffer (std::make_shared<juce::AudioBuffer<float>>(), 48000.0);
        click (scene.saveButton);
        // The refusal comes before the dialog is made, so the user does not choose a name in vain.
        EXPECT_EQ (scene.fileChooser, nullptr) << "no dialog";
        EXPECT_TRUE (findAlert ("Save failed") != nullptr);
        closeAllAlerts();
    }
}

// A long save runs on a worker: the screen shows its progress and CANCEL,
// and a cancelled save leaves nothing behind, not even a partial file.
TEST_F (SaveScreen, ALongSaveShowsItsProgressAndCancelLeavesNothing)
{
    // Three minutes, 8640000 stereo frames, keep the worker busy long enough for the checks below
    // to meet it while writing.
    processor->setProcessedBuffer (std::make_shared<juce::AudioBuffer<float>> (AudioFixtures::tone (2, 180 * 48000, 48000.0)), 48000.0);
    click (scene.bits24Button);
    scene.fileChosen (folder.file ("Long.wav"));
    ASSERT_TRUE (scene.isWriting());
    EXPECT_TRUE (scene.cancelButton.isVisible());
    EXPECT_FALSE (scene.saveButton.isEnabled());
    EXPECT_TRUE (scene.progressLabel.getText().startsWith ("SAVING")) << scene.progressLabel.getText();
    saveArtefact (scene, "save-screen-writing.png");

    // Cancelling is a request: the worker still has to notice it and clean up, so the end is
    // awaited before the folder is counted.
    click (scene.cancelButton);
    ASSERT_TRUE (writingEnds());
    EXPECT_TRUE (scene.isVisible());
    EXPECT_EQ (scene.progressLabel.getText(), "Save cancelled: nothing was written.");
    // The first count leaves hidden files out and the second includes them, so a failure shows
    // which kind was left.
    EXPECT_EQ (folder.file ("").getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 0);
    EXPECT_EQ (folder.file ("").getNumberOfChildFiles (juce::File::findFiles, "*"), 0) << "no hidden partial file either";
    EXPECT_TRUE (scene.saveButton.isEnabled());
    EXPECT_FALSE (scene.cancelButton.isVisible());
}

// MP3 and Opus take no bit depth or dither. A master whose decoded true peak
// passes the ceiling is saved and said to, with the ceiling that keeps it under.
TEST_F (SaveScreen, ALossyFileTakesNoDepthOrDitherAndSaysWhenItDecodesOverTheCeiling)
{
    // The mastering parameters are shared outside this fixture, so they are kept here and written
    // back at the end.
    const auto before = readMasteringParameters();
    auto values = before;
    values[MasteringParameter::ceiling] = -1.0f;
    writeMasteringParameters (values);
    // Full-band noise at the ceiling, as a loud master is: encoding lifts its peaks.
    auto loud = std::make_shared<juce::AudioBuffer<float>> (2, 48000);
    juce::Random random (5);
    // Every sample is plus or minus 0.891, which is -1 dB, with the sign drawn at random. The
    // samples sit exactly at the ceiling, so even a small change by the encoder carries a peak
    // over it.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < loud->getNumSamples(); ++i)
            loud->setSample (c, i, juce::Decibels::decibelsToGain (-1.0f) * (random.nextBool() ? 1.0f : -1.0f));
    processor->setProcessedBuffer (loud, 48000.0);

    for (auto* type : { &scene.mp3Button, &scene.opusButton })
    {
        click (*type);
        EXPECT_FALSE (scene.bits16Button.isEnabled() || scene.bits24Button.isEnabled() || scene.bits32Button.isEnabled());
        EXPECT_FALSE (scene.ditherBox.isEnabled());
        const auto name = juce::String ("Out") + (type == &scene.mp3Button ? ".mp3" : ".opus");
        scene.setVisible (true);
        scene.fileChosen (folder.file (name));
        ASSERT_TRUE (writingEnds());
        // The extension is passed with its dot, as in .mp3, and the file is measured after
        // decoding, as a listener would hear it.
        const auto decoded = analyseDeliveredFile (folder.file (name), *trackFormatOfExtension (name.fromLastOccurrenceOf (".", true, false)));
        ASSERT_TRUE (decoded) << name;
        // One second is 48000 frames and the tolerance is under five of them, so silence added by
        // the encoder at either end would show up here.
        EXPECT_NEAR (decoded->seconds, 1.0, 1.0e-4) << name;
        // The warning follows a save that succeeded: the file above has already been read when it
        // is looked for.
        ASSERT_TRUE (runUntil ([] { return findAlert ("Saved over the ceiling") != nullptr; }));
        EXPECT_TRUE (alertMessage ("Saved over the ceiling").contains ("over the -1.00 dB ceiling")) << alertMessage ("Saved over the ceiling");
        closeAllAlerts();
    }
    // Returning to WAV must give back the depths and dither that the lossy types took away.
    click (scene.wavButton);
    EXPECT_TRUE (scene.bits16Button.isEnabled() && scene.bits32Button.isEnabled() && scene.ditherBox.isEnabled());
    writeMasteringParameters (before);
}

// Tags typed on the screen are in the file; one that cannot be written
// stops the save with the reason, before the dialog.
TEST_F (SaveScreen, TheTagsEnteredAreWrittenIntoTheFile)
{
    // Field 4 holds the ISRC. Without its hyphens this one has eight characters, four short of the
    // twelve required.
    scene.tagEditors[4].setText ("GB-AYE-25-1", false);
    click (scene.saveButton);
    ASSERT_TRUE (runUntil ([] { return findAlert ("Save failed") != nullptr; }));
    EXPECT_TRUE (alertMessage ("Save failed").contains ("an ISRC is twelve characters")) << alertMessage ("Save failed");
    EXPECT_EQ (scene.fileChooser, nullptr);
    closeAllAlerts();

    // In the order of the fields; the third has a letter outside ASCII, which is why the texts are
    // converted from UTF-8 here and when read back.
    const char* entered[] = { "Night Drive", "Orla Brenn", "Öresund", "3", "GB-AYE-25-00001" };
    for (size_t i = 0; i < scene.tagEditors.size(); ++i)
        scene.tagEditors[i].setText (juce::String::fromUTF8 (entered[i]), false);
    click (scene.flacButton);
    scene.fileChosen (folder.file ("Tagged.flac"));
    ASSERT_TRUE (writingEnds());
    // The file is opened with TagLib directly, so the tags are read from the disk and not from
    // what the screen remembers.
    const TagLib::FileRef tagged (folder.file ("Tagged.flac").getFullPathName().toRawUTF8());
    ASSERT_FALSE (tagged.isNull());
    EXPECT_EQ (juce::String::fromUTF8 (tagged.tag()->title().toCString (true)), "Night Drive");
    EXPECT_EQ (juce::String::fromUTF8 (tagged.tag()->album().toCString (true)), juce::String::fromUTF8 ("Öresund"));
    EXPECT_EQ (tagged.tag()->track(), 3u);
    // The hyphens are for reading only: GB-AYE-25-00001 is stored as its twelve characters.
    EXPECT_EQ (juce::String::fromUTF8 (tagged.file()->properties()["ISRC"].front().toCString (true)), "GBAYE2500001");
}
