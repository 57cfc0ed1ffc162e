/*
 * Masters a dull, quiet noise track against a bright, loud one and measures the results, both in
 * the processed buffer and as the player sounds. Each test writes its files, puts a path into the
 * remembered setting and calls restoreReference, which measures the file in the background; the
 * tests therefore wait for the options screen or an alert before going on. They cover matching and
 * listening to the reference, references that are refused, and a target loudness set beside a
 * reference.
 */
#include "MainScreenTestFixture.h"
#include "engine/analysis/TrackAnalysis.h"

namespace
{
// Broadband with a side of its own; `dullness` (0 to 1) takes off its top.
juce::AudioBuffer<float> noiseMix (int frames, float level, float dullness)
{
    // The fixed seed gives the same noise on each run and in both files, so the two differ only in
    // level and dullness.
    juce::AudioBuffer<float> mix (2, frames);
    juce::Random random (9);
    float shared = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        // A one-pole low-pass: with dullness 0 the new random value passes unchanged, while 0.6
        // keeps 0.6 of the last value and adds 0.4 of the new one, which weakens the high
        // frequencies.
        shared = dullness * shared + (1.0f - dullness) * (random.nextFloat() - 0.5f);
        // Added on the left and subtracted on the right, this part cancels in mono and so forms
        // the side signal. The sum stays within 0.5 + 0.1 before the level is applied, so at 0.7
        // the peaks stay below 0.42 and cannot clip.
        const auto own = random.nextFloat() - 0.5f;
        mix.setSample (0, i, level * (shared + 0.2f * own));
        mix.setSample (1, i, level * (shared - 0.2f * own));
    }
    return mix;
}

constexpr int mixFrames = 5 * 44100;

// A bright, loud reference and a duller, quieter track to master to it.
std::pair<juce::File, juce::File> referenceAndTrack (const AudioFixtures::ScratchFolder& folder)
{
    const auto reference = folder.file ("Reference.wav"), track = folder.file ("Track.wav");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE (AudioFixtures::write (reference, noiseMix (mixFrames, 0.7f, 0.0f), 44100.0));
    EXPECT_TRUE (AudioFixtures::write (track, noiseMix (mixFrames, 0.3f, 0.6f), 44100.0));
    return { reference, track };
}

double loudnessHeard (PlayerComponent& player, int frames)
{
    // Playback without a measurable loudness counts as 0 LUFS, far above what this noise reaches.
    return integratedLoudnessOf (playFromStart (player, frames), 44100.0).value_or (0.0);
}
}

TEST_F (MainScreen, ProcessMatchesTheRememberedReferenceAndRPlaysItAtTheMastersLoudness)
{
    const auto [reference, track] = referenceAndTrack (folder);
    // The reference is measured here separately, to have a figure that the screen and the master
    // can be held against.
    const auto wanted = analyseAudioFile (reference);
    ASSERT_TRUE (wanted && wanted->integratedLufs);
    ASSERT_TRUE (openAndWait (track));

    referenceTrack = reference.getFullPathName();
    scene.restoreReference();
    // The name appears with the loudness once the file is measured; the toggle is clicked only
    // after that.
    ASSERT_TRUE (ScreenDriver::runUntil ([this] { return scene.optionsScene.referenceName.getText().startsWith ("Reference.wav"); }));
    EXPECT_TRUE (scene.optionsScene.referenceName.getText().contains (juce::String (*wanted->integratedLufs, 1) + " LUFS"));
    ScreenDriver::click (scene.optionsScene.matchReferenceToggle);
    ASSERT_TRUE (scene.optionsScene.matchesReference());

    ASSERT_TRUE (processAndWait());
    const auto master = processor->getProcessedBuffer();
    // Only the frames that processedFrames reports are measured, which need not be the whole
    // buffer.
    const auto mastered = analyseTrack (*master, processor->targetSampleRate, processor->processedFrames (master->getNumSamples()));
    ASSERT_TRUE (mastered && mastered->integratedLufs);
    EXPECT_NEAR (*mastered->integratedLufs, *wanted->integratedLufs, 0.5);

    // R: the reference, turned to the master's loudness once that is measured;
    // then B is as it was.
    ASSERT_TRUE (ScreenDriver::runUntil ([this] { return scene.processedView.figures.isNotEmpty(); }));
    scene.player.togglePlay();
    scene.keyPressed (juce::KeyPress ('r'), &scene);
    // R is a third source beside A and B, so neither button may stay lit.
    EXPECT_FALSE (scene.player.buttonA.isActive || scene.player.buttonB.isActive);
    EXPECT_TRUE (scene.feedback.area.text == "R" || scene.feedback.area.text.startsWith ("R -")) << scene.feedback.area.text;
    // Both loudnesses are taken from what the player puts out, so the gain applied to R is part of
    // the measurement. The reference file itself was made much louder than the track.
    const auto referenceHeard = loudnessHeard (scene.player, mixFrames);
    scene.keyPressed (juce::KeyPress (juce::KeyPress::downKey), &scene);
    EXPECT_NEAR (referenceHeard, loudnessHeard (scene.player, mixFrames), 0.5);

    // A file that cannot be a reference leaves the one held as it was.
    const auto mono = folder.file ("Mono.wav");
    // The mono file has the same length and rate as the others, which leaves the channel count as
    // the reason for refusal.
    ASSERT_TRUE (AudioFixtures::write (mono, AudioFixtures::tone (1, mixFrames, 44100.0), 44100.0));
    referenceTrack = mono.getFullPathName();
    scene.restoreReference();
    ASSERT_TRUE (ScreenDriver::runUntil ([] { return ScreenDriver::findAlert ("Cannot use the reference") != nullptr; }));
    ScreenDriver::answerAlert ("Cannot use the reference", 1);
    EXPECT_TRUE (scene.optionsScene.referenceName.getText().startsWith ("Reference.wav")) << scene.optionsScene.referenceName.getText();
    EXPECT_TRUE (scene.optionsScene.matchesReference());

    // Clearing must empty the remembered path and also end the matching, although the toggle was
    // on.
    ScreenDriver::click (scene.optionsScene.clearReferenceButton);
    EXPECT_TRUE (referenceTrack.isEmpty());
    EXPECT_FALSE (scene.optionsScene.matchesReference()) << "nothing left to match";
}

// Here no earlier reference is held, so a failure leaves nothing to fall back on: the setting is
// emptied and the toggle stays disabled.
TEST_F (MainScreen, AReferenceThatHasGoneOrCannotBeOneIsReportedAndCleared)
{
    const auto mono = folder.file ("Mono.wav");
    ASSERT_TRUE (AudioFixtures::write (mono, AudioFixtures::tone (1, 5 * 44100, 44100.0), 44100.0));
    const struct
    {
        juce::File file;
        const char* title;
        const char* reason;
    } cases[] = {
        { folder.file ("Gone.wav"), "Reference gone", "is no longer there" },
        { mono, "Cannot use the reference", "it is mono" },
    };
    for (const auto& c : cases)
    {
        referenceTrack = c.file.getFullPathName();
        // Lowered for each case, so that the flag seen below was raised by this case and not by
        // the one before.
        settingsChanged = false;
        scene.restoreReference();
        ASSERT_TRUE (ScreenDriver::runUntil ([&c] { return ScreenDriver::findAlert (c.title) != nullptr; })) << c.title;
        EXPECT_TRUE (ScreenDriver::alertMessage (c.title).contains (c.reason)) << ScreenDriver::alertMessage (c.title);
        ScreenDriver::answerAlert (c.title, 1);
        EXPECT_TRUE (referenceTrack.isEmpty()) << c.title;
        EXPECT_TRUE (settingsChanged) << "the setting is cleared in the file too";
        EXPECT_FALSE (scene.optionsScene.matchReferenceToggle.isEnabled());
    }
}

// As on the command line, a target loudness wins and the matched reference
// gives the tone and width; the options screen and the confirmation say so,
// and MATCH REFERENCE is remembered with the reference.
TEST_F (MainScreen, ATargetWinsOverTheReferencesLoudnessAndMatchingIsRemembered)
{
    const auto [reference, track] = referenceAndTrack (folder);
    ASSERT_TRUE (openAndWait (track));
    referenceTrack = reference.getFullPathName();
    scene.restoreReference();
    // The toggle is enabled once a usable reference has been measured; a click before that would
    // not count.
    ASSERT_TRUE (ScreenDriver::runUntil ([this] { return scene.optionsScene.matchReferenceToggle.isEnabled(); }));
    ScreenDriver::click (scene.optionsScene.matchReferenceToggle);
    // The choice is in the settings file directly after the click, without waiting for the program
    // to close.
    EXPECT_TRUE (juce::File (settingsFilePath).loadFileAsString().contains ("<matchReference>on</matchReference>"));

    // The setting is changed behind the screen's back, so the screen has to be told before its
    // label can mention the target.
    targetLoudness = "-14";
    scene.optionsScene.showTargetLoudness (targetLoudnessLufs());
    EXPECT_TRUE (scene.optionsScene.matchReferenceLabel.getText().endsWith ("tone and width, at the target's -14 LUFS"))
        << scene.optionsScene.matchReferenceLabel.getText();

    ScreenDriver::click (scene.processButton);
    EXPECT_TRUE (ScreenDriver::alertMessage ("Process entire track!")
                     .contains ("It takes on the tone and width of the reference 'Reference.wav', at the target loudness of -14.0 LUFS."))
        << ScreenDriver::alertMessage ("Process entire track!");
    ASSERT_TRUE (ScreenDriver::answerAlert ("Process entire track!", 1));
    ASSERT_TRUE (ScreenDriver::runUntil ([this] { return processor->status.load() == Processed && processedShown(); }));
    const auto master = processor->getProcessedBuffer();
    const auto mastered = analyseTrack (*master, processor->targetSampleRate, processor->processedFrames (master->getNumSamples()));
    ASSERT_TRUE (mastered && mastered->integratedLufs);
    // The track would land elsewhere if the reference's loudness were followed; with a target the
    // tolerance is 0.1 instead of the 0.5 used for matching.
    EXPECT_NEAR (*mastered->integratedLufs, -14.0, 0.1);

    // The next start reads it back and shows it once the reference is measured.
    matchReference = false;
    // The variable was set to false just before, so a true afterwards can only have come from the
    // file.
    ASSERT_TRUE (readSettings());
    EXPECT_TRUE (matchReference);
}
