/*
 * Drives the real main screen the way a user does, through clicks, keys, drags and drops, and
 * checks the screen, the processor and the files that result. Loading, processing and saving end
 * some time after the click, so the tests wait with runUntil for a visible end before they check.
 * Tests that need a job to stand still enter the processor's busy gate before PROCESS and leave it
 * later. The tests start from the MainScreen fixture, except the last, which builds and destroys
 * the screen itself because closing is what it checks.
 */
#include "MainScreenTestFixture.h"
#include "ui/main/ControlMessages.h"

using namespace ScreenDriver;

namespace
{
// Renders the component by itself at scale 1, so x and y are its own pixels, not the screen's.
// Each call draws the whole component again.
juce::Colour pixelOf (juce::Component& component, int x, int y)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
}
}

TEST_F (MainScreen, OpenProcessAndSaveAsAUserDoes)
{
    const auto song = writeTrack ("Song.wav");
    ASSERT_TRUE (openAndWait (song));

    EXPECT_EQ (processor->status.load(), Loaded);
    EXPECT_FALSE (scene.dropInstruction.isVisible());
    EXPECT_FALSE (scene.icon->isVisible());
    EXPECT_TRUE (scene.processInstruction.isVisible());
    EXPECT_FALSE (scene.saveButton.isEnabled());
    EXPECT_GT (litPixels (scene.sourceView.getPicture()), 1000);
    EXPECT_EQ (openDialogFolder(), folder.file ({})) << "the next open starts where this track was";
    saveArtefact (scene, "main-screen-loaded.png");

    ASSERT_TRUE (processAndWait());
    EXPECT_FALSE (scene.processingScene.isVisible());
    EXPECT_FALSE (scene.processInstruction.isVisible());
    EXPECT_GT (litPixels (scene.processedView.getPicture()), 1000);
    saveArtefact (scene, "main-screen-processed.png");

    click (scene.saveButton);
    ASSERT_TRUE (scene.saveScene.isVisible());
    // Both choices are read back further down: the suggested name ends in .aiff, and the written
    // file has 24 bits.
    click (scene.saveScene.bits24Button);
    click (scene.saveScene.aiffButton);
    saveArtefact (scene, "save-screen.png");

    click (scene.saveScene.saveButton);
    ASSERT_NE (scene.saveScene.fileChooser, nullptr) << "SAVE opens the file dialog";
    EXPECT_EQ (scene.saveScene.suggestedFile(), folder.file ("Song.velmora.aiff"));
    // The file dialog is dropped and its answer given by a direct call, so the test does not have
    // to operate the dialog.
    scene.saveScene.fileChooser.reset();
    scene.saveScene.fileChosen (folder.file ("Song.velmora.aiff"));
    ASSERT_TRUE (runUntil ([this] { return ! scene.saveScene.isWriting(); }));
    EXPECT_FALSE (scene.saveScene.isVisible());
    EXPECT_EQ (scene.feedback.area.text, "SAVED");
    EXPECT_EQ (scene.feedback.area.detail, juce::StringArray ("Song.velmora.aiff", "in " + folder.file ({}).getFullPathName()));
    // The message opens with the file name and folder. The third line, with the measured figures,
    // is added later, so it has to be awaited.
    ASSERT_TRUE (runUntil ([this] { return scene.feedback.area.detail.size() == 3; })) << "the written file's figures follow";
    EXPECT_TRUE (scene.feedback.area.detail[2].matchesWildcard ("-* LUFS  -0.3 dBTP*", false)) << scene.feedback.area.detail[2];
    saveArtefact (scene, "main-screen-saved.png");

    const auto reader = AudioFixtures::reader (folder.file ("Song.velmora.aiff"));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "AIFF file");
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 44100);

    juce::AudioBuffer<float> written (2, 44100);
    reader->read (&written, 0, 44100, 0, true, true);
    // The ceiling is in decibels: -0.3 gives 10 to the power of -0.015, about 0.966, and the
    // loudest sample must come within 0.001 of it.
    const auto ceiling = std::pow (10.0f, masteringParameters[MasteringParameter::ceiling].load() / 20.0f);
    EXPECT_NEAR (written.getMagnitude (0, 44100), ceiling, 1.0e-3f) << "the master peaks at the ceiling";
}

// A tone at a quarter of the rate, sampled 45 degrees off its crests: a
// limiter that holds the samples at the ceiling lets the wave between them
// rise 3 dB over it.
TEST_F (MainScreen, EachViewShowsItsLoudnessAndTheMasterWarnsOfOversBetweenSamples)
{
    // Each step is a quarter turn starting from 45 degrees, so the samples are plus or minus 0.5 *
    // 0.707 = 0.354, about -9 dB, while the wave itself peaks at 0.5, about -6 dB. The expected
    // -5.9 dBTP can therefore come only from between the samples.
    juce::AudioBuffer<float> tone (2, 3 * 44100);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (channel, i, 0.5f * std::sin (juce::MathConstants<float>::halfPi * (float) i + 0.25f * juce::MathConstants<float>::pi));
    const auto file = folder.file ("Overs.wav");
    ASSERT_TRUE (AudioFixtures::write (file, tone, 44100.0));
    ASSERT_TRUE (openAndWait (file));
    ASSERT_TRUE (runUntil ([this] { return scene.sourceView.figures.isNotEmpty(); }));
    EXPECT_TRUE (scene.sourceView.figures.matchesWildcard ("-* LUFS  -5.9 dBTP  LRA 0.0", false)) << scene.sourceView.figures;
    EXPECT_FALSE (scene.sourceView.figuresWarn);

    // The first master needs true peak limiting off. With samples held at -0.3 dB, for instance,
    // the wave between them reaches about 2.7 dB, which is what sets off the warning.
    ASSERT_FALSE (scene.truePeakButton.isActive);
    ASSERT_TRUE (processAndWait());
    ASSERT_TRUE (runUntil ([this] { return scene.processedView.figures.isNotEmpty(); }));
    EXPECT_TRUE (scene.processedView.figuresWarn);
    EXPECT_TRUE (scene.processedView.figures.contains ("over 0 dBTP: TRUE PEAK keeps it under the ceiling")) << scene.processedView.figures;
    saveArtefact (scene, "main-screen-true-peak-warning.png");

    click (scene.truePeakButton);
    // processAndWait waits for a buffer other than the one shown now, so the first master cannot
    // be taken for the second.
    ASSERT_TRUE (processAndWait());
    ASSERT_TRUE (runUntil ([this] { return scene.processedView.figures.isNotEmpty(); }));
    EXPECT_FALSE (scene.processedView.figuresWarn) << scene.processedView.figures;
    EXPECT_TRUE (scene.processedView.figures.contains ("LUFS")) << scene.processedView.figures;
}

TEST_F (MainScreen, CancelKeepsThePreviousResultVisibleAndSavable)
{
    ASSERT_TRUE (openAndWait (writeTrack ("Song.wav")));
    ASSERT_TRUE (processAndWait());
    const auto result = processor->getProcessedBuffer();
    const auto picture = scene.processedView.getPicture();

    // Holding the realtime gate keeps the next job waiting inside its run.
    processor->busy.enter();
    click (scene.processButton);
    ASSERT_TRUE (answerAlert ("Process entire track!", 1));
    ASSERT_TRUE (runUntil ([this] { return scene.processingScene.isVisible(); }));
    EXPECT_FALSE (scene.processButton.isEnabled());
    EXPECT_FALSE (scene.saveButton.isEnabled());

    // The screen as it looks mid-job: a stage two fifths in, 40 % through.
    processor->stageName.set ("Signal processing");
    // The stage bar shows 0.4 * 200 = 80 pixels. Index 2 means two stages are done, so the overall
    // bar shows (2 + 0.4) / 5 * 200 = 96. With the bars starting at x 300, the last blue pixels
    // are 379 and 395.
    processor->stageIndex = 2;
    processor->stageProgress = 0.4f;
    processor->stageFraction = 0.4f;
    saveArtefact (scene, "processing-screen.png");
    const auto blue = juce::Colour (0xFF0066FF);
    EXPECT_EQ (pixelOf (scene.processingScene, 379, 194), blue) << "stage bar: 80 of 200 pixels";
    EXPECT_NE (pixelOf (scene.processingScene, 381, 194), blue);
    EXPECT_EQ (pixelOf (scene.processingScene, 395, 207), blue) << "overall bar: 96 of 200 pixels";
    EXPECT_NE (pixelOf (scene.processingScene, 397, 207), blue);

    // Keys and drops do nothing beneath the processing screen.
    scene.keyPressed (juce::KeyPress ('s'), &scene);
    EXPECT_FALSE (scene.saveScene.isVisible());

    // Cancel comes first, while the job still waits at the gate. Opening the gate first would let
    // the job run on and perhaps finish before the click.
    click (scene.processingScene.cancelButton);
    processor->busy.leave();
    ASSERT_TRUE (runUntil ([this] { return ! scene.processingScene.isVisible() && scene.processButton.isEnabled(); }));

    EXPECT_EQ (processor->status.load(), Loaded);
    // This compares pointers, so a cancelled job must leave the old buffer itself in place, not an
    // equal copy.
    EXPECT_EQ (processor->getProcessedBuffer(), result);
    EXPECT_TRUE (scene.saveButton.isEnabled());
    EXPECT_TRUE (scene.processedView.getPicture().getPixelAt (400, 60) == picture.getPixelAt (400, 60));
    EXPECT_FALSE (scene.processInstruction.isVisible());
}

TEST_F (MainScreen, ADragSelectsTheStretchTheNextJobProcesses)
{
    ASSERT_TRUE (openAndWait (writeTrack ("Song.wav")));

    const auto width = (float) scene.sourceView.getWidth();
    // mouseEvent takes the present position before the press position, so this drags from a
    // quarter to three quarters of the width. One pixel of the 866 is about 0.0012, so the
    // tolerance of 0.002 allows less than two pixels.
    scene.sourceView.mouseDrag (mouseEvent (scene.sourceView, { width * 0.75f, 50.0f }, { width * 0.25f, 50.0f }));
    EXPECT_EQ (scene.selectionActive, 1);
    EXPECT_NEAR (processor->selectionStart.load(), 0.25, 0.002);
    EXPECT_NEAR (processor->selectionEnd.load(), 0.75, 0.002);
    EXPECT_TRUE (scene.sourceView.selection.isVisible());
    EXPECT_TRUE (scene.processedView.selection.isVisible());

    ASSERT_TRUE (processAndWait ("Process selection"));
    EXPECT_NEAR (processor->processedStart.load(), 0.25, 0.002);
    const auto result = processor->getProcessedBuffer();
    // Samples keep their place in the track. The selection runs from 0.25 * 44100 = 11025 to
    // 33075, so the first 10000 samples lie before it, and 15000 to 29999 lie inside it.
    EXPECT_EQ (result->getMagnitude (0, 0, 10000), 0.0f) << "outside the selection the result is silent";
    EXPECT_GT (result->getMagnitude (0, 15000, 15000), 0.1f);

    // A click on the selection removes it; the next job asks for the whole track.
    click (scene.sourceView.selection);
    EXPECT_EQ (scene.selectionActive, 0);
    EXPECT_FALSE (scene.processedView.selection.isVisible());
    click (scene.processButton);
    EXPECT_TRUE (answerAlert ("Process entire track!", 0));
    settle();
    EXPECT_EQ (processor->getProcessedBuffer(), result) << "Cancel in the confirmation starts nothing";

    // A drag that starts on a selection replaces it.
    scene.sourceView.mouseDrag (mouseEvent (scene.sourceView, { width * 0.75f, 50.0f }, { width * 0.25f, 50.0f }));
    click (scene.sourceView.selection);
    scene.sourceView.selection.mouseDrag (mouseEvent (scene.sourceView.selection, { width * 0.6f, 50.0f }, { width * 0.5f, 50.0f }));
    EXPECT_EQ (scene.selectionActive, 1);
    EXPECT_NEAR (processor->selectionStart.load(), 0.5, 0.002);
    // Looping follows the selection: on with the drag, off with the click that removes it.
    EXPECT_TRUE (scene.player.loopEnabled.load());
    click (scene.sourceView.selection);
    EXPECT_FALSE (scene.player.loopEnabled.load());

    // L shows the last processed stretch again, and PROCESS then processes it.
    scene.keyPressed (juce::KeyPress ('l'), &scene);
    EXPECT_TRUE (scene.sourceView.selection.isVisible());
    // The stretch brought back is the 0.25 of the finished job, not the 0.5 of the latest drag,
    // which was not processed.
    EXPECT_NEAR (scene.sourceView.selection.start, 0.25, 0.002);
    EXPECT_EQ (scene.selectionActive, 1);
    EXPECT_NEAR (processor->selectionStart.load(), 0.25, 0.002);
    click (scene.processButton);
    EXPECT_TRUE (answerAlert ("Process selection", 0));
}

TEST_F (MainScreen, PresetsApplySaveAndErase)
{
    const auto first = processor->presets[0]; // the list is replaced by a change
    EXPECT_EQ (scene.presetBox.getText(), first.name);
    EXPECT_NEAR (scene.knobs[5].knob.getValue(), first.loudness, 1.0e-3f);
    EXPECT_NEAR (masteringParameters[MasteringParameter::loudness].load(), first.loudness, 1.0e-3f);
    EXPECT_EQ (scene.knobs[7].knob.getValue(), 0.75f) << "quality rests on its five positions";
    EXPECT_NEAR (scene.ceilingSlider.getValue(), first.ceiling, 1.0e-6);
    EXPECT_EQ (scene.truePeakButton.isActive, first.truePeak);

    // Ids start at 1, since a JUCE combo box keeps 0 for no selection, so id 5 is presets[4].
    scene.presetBox.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_NEAR (masteringParameters[MasteringParameter::brightness].load(), processor->presets[4].brightness, 1.0e-3f);
    EXPECT_NEAR (scene.knobs[4].knob.getValue(), processor->presets[4].brightness, 1.0e-3f);

    EXPECT_FALSE (scene.erasePresetButton.isEnabled()) << "a factory preset cannot be erased";
    click (scene.savePresetButton);
    ASSERT_NE (scene.presetDialog, nullptr);
    // Setting the text saves the preset, but the box shows it only after the screen has taken up
    // the request, so the test waits for the name to appear.
    scene.presetDialog->nameLabel.setText ("Late Night", juce::sendNotificationSync);
    ASSERT_TRUE (runUntil ([this] { return scene.presetBox.getText() == "Late Night"; }));
    EXPECT_EQ (processor->presetCount, 8);
    EXPECT_TRUE (scene.erasePresetButton.isEnabled());

    click (scene.erasePresetButton);
    EXPECT_TRUE (alertMessage ("Delete Preset").endsWith ("Late Night"));
    ASSERT_TRUE (answerAlert ("Delete Preset", 1));
    settle();
    EXPECT_EQ (processor->presetCount, 7);
    // After the erase the box falls back to the first preset, a factory one, so the erase button
    // has to be disabled again.
    EXPECT_EQ (scene.presetBox.getSelectedId(), 1);
    EXPECT_FALSE (juce::File (presetsFilePath).loadFileAsString().contains ("Late Night"));

    EXPECT_FALSE (scene.erasePresetButton.isEnabled());
    EXPECT_EQ (processor->presetCount, 7) << "factory presets are never erased";
}

TEST_F (MainScreen, AChangedPresetIsMarkedAndChoosingItAgainAppliesIt)
{
    scene.presetBox.setSelectedId (5, juce::sendNotificationSync);
    const auto name = processor->presets[4].name;
    const auto brightness = scene.knobs[4].knob.getValue();

    // Two clicks put true peak back where it was. The mark has to go again, so it must depend on
    // comparing values and not on whether anything was touched.
    click (scene.truePeakButton);
    EXPECT_EQ (scene.presetBox.getText(), name + " *");
    click (scene.truePeakButton);
    EXPECT_EQ (scene.presetBox.getText(), name) << "back to the preset's values: no mark";
    EXPECT_EQ (scene.presetBox.getSelectedId(), 5);

    // The press sets the starting point for the drag, which goes up by 20 pixels. The ASSERT below
    // makes sure the value really moved, as otherwise the mark would prove nothing.
    scene.knobs[4].knob.mouseDown (mouseEvent (scene.knobs[4].knob, { 25.0f, 25.0f }, { 25.0f, 25.0f }));
    scene.knobs[4].knob.mouseDrag (mouseEvent (scene.knobs[4].knob, { 25.0f, 5.0f }, { 25.0f, 25.0f }));
    ASSERT_NE (scene.knobs[4].knob.getValue(), brightness);
    EXPECT_EQ (scene.presetBox.getText(), name + " *");
    saveArtefact (scene, "main-screen-preset-changed.png");

    // What the box's list does when the user picks the marked preset.
    scene.presetBox.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (scene.knobs[4].knob.getValue(), brightness) << "the preset is applied again";
    EXPECT_EQ (masteringParameters[MasteringParameter::brightness].load(), brightness);
    EXPECT_EQ (scene.presetBox.getText(), name);

    auto& release = scene.optionsScene.releaseKnob;
    release.mouseDown (mouseEvent (release, { 25.0f, 25.0f }, { 25.0f, 25.0f }));
    // Drags 100 pixels towards the farther end: down from a value above 0.5, up otherwise. A fixed
    // direction could leave a knob that is already at its end unchanged, and then no mark would be
    // due.
    release.mouseDrag (mouseEvent (release, { 25.0f, release.getValue() > 0.5f ? 125.0f : -75.0f }, { 25.0f, 25.0f }));
    EXPECT_EQ (scene.presetBox.getText(), name + " *") << "the options screen's knobs belong to the preset too";
    // The mark belongs to the box's text and must not reach the saved names.
    EXPECT_FALSE (juce::File (presetsFilePath).loadFileAsString().contains ("*"));
}

TEST_F (MainScreen, ControlsSetTheirParametersAndSayTheirValues)
{
    scene.knobs[5].knob.mouseDown (mouseEvent (scene.knobs[5].knob, { 25.0f, 25.0f }, { 25.0f, 25.0f }));
    scene.knobs[5].knob.mouseDrag (mouseEvent (scene.knobs[5].knob, { 25.0f, 5.0f }, { 25.0f, 25.0f }));
    const auto loudness = scene.knobs[5].knob.getValue();
    EXPECT_EQ (masteringParameters[MasteringParameter::loudness].load(), loudness);
    // The gain shown is the knob's value times 8, so 0.5 would read 4dB.
    EXPECT_EQ (scene.feedback.area.text, "Gain: " + roundedNumber (loudness * 8.0, 1) + "dB");
    EXPECT_EQ (scene.feedback.corner, 0);

    scene.ceilingSlider.setValue (-1.5, juce::sendNotificationSync);
    EXPECT_EQ (masteringParameters[MasteringParameter::ceiling].load(), -1.5f);
    EXPECT_EQ (scene.feedback.area.text, "Ceil: -1.5dB");
    EXPECT_EQ (scene.feedback.corner, 1);

    // Read before the click, because whether true peak starts on depends on the preset. The
    // parameter is a float used as a switch, off below 0.5.
    const auto truePeak = masteringParameters[MasteringParameter::truePeak].load();
    click (scene.truePeakButton);
    EXPECT_NE (masteringParameters[MasteringParameter::truePeak].load(), truePeak);
    EXPECT_EQ (scene.truePeakButton.isActive, truePeak < 0.5f);

    // Realtime mode hides the processed view and locks the sample rate. The second click must undo
    // both.
    click (scene.modeToggle);
    EXPECT_EQ (processor->mode.load(), 1);
    EXPECT_FALSE (scene.sampleRateBox.isEnabled());
    EXPECT_FALSE (scene.processedView.isVisible());
    EXPECT_EQ (scene.feedback.area.text, "REALTIME MODE");
    click (scene.modeToggle);
    EXPECT_EQ (processor->mode.load(), 0);
    EXPECT_TRUE (scene.sampleRateBox.isEnabled());
    EXPECT_TRUE (scene.processedView.isVisible());
}

TEST_F (MainScreen, KeysActOnlyWhereTheirButtonWouldAndNotUnderAnOverlay)
{
    scene.keyPressed (juce::KeyPress ('p'), &scene);
    EXPECT_EQ (findAlert ("Process entire track!"), nullptr) << "P does nothing while PROCESS is disabled";

    ASSERT_TRUE (openAndWait (writeTrack ("Song.wav")));
    scene.keyPressed (juce::KeyPress ('s'), &scene);
    EXPECT_FALSE (scene.saveScene.isVisible()) << "S does nothing before a result exists";

    // Shift with a capital P must work like the plain key.
    scene.keyPressed (juce::KeyPress ('P', juce::ModifierKeys::shiftModifier, 0), &scene);
    ASSERT_TRUE (answerAlert ("Process entire track!", 1));
    ASSERT_TRUE (runUntil ([this] { return processedShown() && scene.saveButton.isEnabled(); }));

    scene.keyPressed (juce::KeyPress ('s'), &scene);
    ASSERT_TRUE (scene.saveScene.isVisible());
    scene.keyPressed (juce::KeyPress ('p'), &scene);
    EXPECT_EQ (findAlert ("Process entire track!"), nullptr) << "keys do nothing under the save screen";
    scene.filesDropped ({ writeTrack ("Other.wav").getFullPathName() }, 10, 10);
    // Gives a wrongly accepted drop time to start loading before the name is checked.
    settle();
    EXPECT_EQ (processor->fileName, "Song.wav") << "drops do nothing under the save screen";
}

TEST_F (MainScreen, BadFilesAreRefusedAndThePreviousTrackStays)
{
    // The test does not create this file, so the refusal comes from the type in its name and not
    // from reading it.
    scene.openFile (folder.file ("notes.txt"), true);
    EXPECT_EQ (alertMessage ("Drag and drop error"), "File type not supported!");
    closeAllAlerts();
    EXPECT_EQ (processor->status.load(), Idle);
    EXPECT_TRUE (scene.dropInstruction.isVisible());

    // A failed first load leaves the empty screen as it was.
    const auto broken = folder.file ("broken.wav");
    // A .wav name gets past the type check, so this load fails only when the file is read, and the
    // alert has to be awaited.
    ASSERT_TRUE (broken.replaceWithText ("this is not audio"));
    scene.openFile (broken, true);
    ASSERT_TRUE (runUntil ([] { return findAlert ("Cannot open broken.wav") != nullptr; }));
    EXPECT_TRUE (alertMessage ("Cannot open broken.wav").contains ("not a recognisable audio file"));
    closeAllAlerts();
    EXPECT_EQ (processor->status.load(), Idle);
    EXPECT_TRUE (scene.dropInstruction.isVisible());
    EXPECT_TRUE (scene.modeToggle.isEnabled());
    EXPECT_FALSE (scene.processButton.isEnabled());

    ASSERT_TRUE (openAndWait (writeTrack ("Song.wav")));
    ASSERT_TRUE (processAndWait());
    const auto track = processor->getSourceBuffer();
    const auto result = processor->getProcessedBuffer();

    scene.openFile (broken, true);
    ASSERT_TRUE (runUntil ([] { return findAlert ("Cannot open broken.wav") != nullptr; }));
    closeAllAlerts();
    // With a track kept, a failed load goes back to Loaded, where the first failure above went
    // back to Idle.
    EXPECT_EQ (processor->status.load(), Loaded);
    EXPECT_EQ (processor->getSourceBuffer(), track);
    EXPECT_EQ (processor->getProcessedBuffer(), result);
    EXPECT_EQ (processor->fileName, "Song.wav");
    EXPECT_TRUE (scene.processButton.isEnabled());
    EXPECT_TRUE (scene.saveButton.isEnabled()) << "the kept result still belongs to the kept track";
    ASSERT_TRUE (scene.player.playButton.isEnabled()) << "the kept track still plays";
    click (scene.player.playButton);
    EXPECT_EQ (scene.player.playState.load(), 1);
    click (scene.player.playButton);
    EXPECT_GT (litPixels (scene.sourceView.getPicture()), 1000);
    EXPECT_GT (litPixels (scene.processedView.getPicture()), 1000);

    // A new track replaces the result: nothing to save until it is processed.
    ASSERT_TRUE (openAndWait (writeTrack ("Next.wav", 22050)));
    EXPECT_EQ (scene.sourceView.caption, "Next.wav") << "the loaded track's name is shown";
    EXPECT_FALSE (scene.saveButton.isEnabled());
    // The old result gives way to a buffer with no samples, not to a null pointer.
    EXPECT_EQ (processor->getProcessedBuffer()->getNumSamples(), 0);
    EXPECT_EQ (scene.processedView.drawingState.load(), WaveFormView::Empty);
}

// Keys go where the system sends them: to the focused control, then up to
// the screen. A click into a box or the slider must not keep them there.
TEST_F (MainScreen, ArrowKeysSwitchTracksWhateverWasClickedLast)
{
    scene.setWantsKeyboardFocus (true);
    // Putting the screen on the desktop gives it a peer, through which mouse and key events take
    // the same path as real ones.
    scene.addToDesktop (0);
    scene.setVisible (true);
    ASSERT_TRUE (openAndWait (writeTrack ("Song.wav")));
    ASSERT_TRUE (processAndWait());
    auto* peer = scene.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto mouse = [peer] (juce::Point<float> at, juce::ModifierKeys buttons)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };

    for (auto* clicked : std::initializer_list<juce::Component*> { &scene.presetBox, &scene.sampleRateBox, &scene.ceilingSlider })
    {
        const auto at = clicked->getBounds().getCentre().toFloat();
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
        settle(); // a box opens its list a moment after the click
        // A list left open could take the arrow keys for itself.
        juce::PopupMenu::dismissAllActiveMenus();
        settle();
        // Read after the click, since a click on the middle of the slider may itself move the
        // ceiling. What counts here is a change made by the arrow keys.
        const auto preset = scene.presetBox.getSelectedId();
        const auto rate = scene.sampleRateBox.getSelectedId();
        const auto ceiling = scene.ceilingSlider.getValue();

        // Down comes first and has to switch to the master; up then has to bring the source back.
        for (const auto& [key, processed] : { std::pair (juce::KeyPress::downKey, true), std::pair (juce::KeyPress::upKey, false) })
        {
            peer->handleKeyPress (juce::KeyPress (key));
            EXPECT_EQ (scene.player.buttonB.isActive, processed) << "after a click on " << clicked->getBounds().toString();
        }
        EXPECT_EQ (scene.presetBox.getSelectedId(), preset) << "the preset stays as chosen";
        EXPECT_EQ (scene.sampleRateBox.getSelectedId(), rate);
        EXPECT_EQ (scene.ceilingSlider.getValue(), ceiling);
    }
    scene.removeFromDesktop();
}

TEST_F (MainScreen, ADropWaitsWhileAnOverlayIsOpen)
{
    scene.optionsScene.setVisible (true);
    scene.filesDropped ({ writeTrack ("Song.wav").getFullPathName() }, 500, 300);
    settle();
    EXPECT_EQ (processor->status.load(), Idle);
    EXPECT_EQ (processor->getSourceFile(), nullptr);
}

TEST_F (MainScreen, ALoadSaysSoOnScreenUntilItEnds)
{
    scene.openFile (writeTrack ("Song.wav"), true);
    // Nothing is awaited before this check: openFile itself puts the message up.
    EXPECT_EQ (scene.feedback.area.text, "LOADING TRACK");
    EXPECT_GT (scene.feedback.level, 1.0);
    ASSERT_TRUE (runUntil ([this] { return sourceShown(); }));
}

TEST_F (MainScreen, LoadsAreRefusedWhileAJobRuns)
{
    ASSERT_TRUE (openAndWait (writeTrack ("Song.wav")));
    processor->busy.enter();
    click (scene.processButton);
    ASSERT_TRUE (answerAlert ("Process entire track!", 1));
    // The status turns to Processing before the job gets through the gate, so the load below is
    // sure to meet a running job.
    ASSERT_TRUE (runUntil ([this] { return processor->status.load() == Processing; }));

    scene.openFile (writeTrack ("Other.wav"), false);
    EXPECT_TRUE (alertMessage ("Cannot open Other.wav").contains ("being processed"));
    EXPECT_EQ (processor->getSourceFile()->getFileName(), "Song.wav");

    processor->busy.leave();
    ASSERT_TRUE (runUntil ([this] { return processedShown() && scene.saveButton.isEnabled(); }));
    EXPECT_EQ (processor->fileName, "Song.wav");
}

// Builds the screen without the fixture so that it can be destroyed in the middle of the work. The
// minute of audio gives the load enough to do that closing can catch it under way.
TEST (MainScreenClosing, QuittingStopsALoadOrAJobAndLeavesNothingRunning)
{
    TemporaryHome home;
    AudioFixtures::ScratchFolder folder;
    const auto track = folder.file ("Long.wav");
    ASSERT_TRUE (AudioFixtures::write (track, AudioFixtures::tone (2, 44100 * 60, 44100.0), 44100.0));
    auto processor = std::make_shared<ProcessorTypeI>();
    initialiseAppData (processor);

    // During a load, which stops at its next block unless it has just ended.
    auto scene = std::make_unique<MainScene> (processor);
    scene->openFile (track, true);
    EXPECT_EQ (processor->status.load(), Loading);
    scene.reset();
    EXPECT_NE (processor->status.load(), Loading);
    // The test's own pointer is the one left, so neither the screen nor a worker still holds the
    // processor.
    EXPECT_EQ (processor.use_count(), 1) << "the loader has let go of the processor";

    // During a job, held at its start until the screen is closing.
    scene = std::make_unique<MainScene> (processor);
    scene->setBounds (0, 0, 1040, 540);
    scene->openFile (track, true);
    ASSERT_TRUE (runUntil ([&scene] { return scene->processButton.isEnabled(); }));
    processor->busy.enter();
    click (scene->processButton);
    ASSERT_TRUE (answerAlert ("Process entire track!", 1));
    ASSERT_TRUE (runUntil ([&processor] { return processor->status.load() == Processing; }));
    // Closing the screen keeps this thread waiting until the job ends, so another thread has to
    // open the gate. The 200 ms let the closing begin first; if the gate opened sooner, the job
    // might run to its end undisturbed.
    std::thread release ([&processor] { juce::Thread::sleep (200); processor->busy.leave(); });
    scene.reset();
    // A std::thread has to be joined before it is destroyed, or the program is terminated.
    release.join();
    EXPECT_NE (processor->status.load(), Processing);
    EXPECT_EQ (processor.use_count(), 1) << "the job has let go of the processor";
    closeAllAlerts();
}
