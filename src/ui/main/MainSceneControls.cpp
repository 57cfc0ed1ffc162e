// What the screen does when the user acts: knobs, ceiling, buttons, keys,
// the mode switch and drags over the waveforms.
#include "MainScene.h"

#include "ControlMessages.h"
#include "persistence/AppData.h"

#include <thread>

void MainScene::handleComponentEvent (NComponent* source, int code, void*)
{
    if (source == &browseButton)
    {
        browseForFile();
    }
    else if (source == &modeToggle)
    {
        // Mode 0 is process mode and mode 1 is realtime mode, so this switches to whichever is not
        // current.
        processor->mode.load() == 0 ? switchToRealtimeMode() : switchToProcessMode();
    }
    else if (source == &optionsButton)
    {
        optionsScene.setVisible (true);
        // Must follow the visibility change, because the check reads which overlays are visible at
        // that moment.
        showRealTimeDisplayIfUncovered();
    }
    else if (source == &optionsScene && code == OptionsScene::closeRequest)
    {
        optionsScene.setVisible (false);
        showRealTimeDisplayIfUncovered();
        master.dirty.exchange (true);
    }
}

void MainScene::knobValueChanged (VLKnob* knob)
{
    // The id is used as an index below, so a knob outside 0 to knobCount - 1 changes nothing. No
    // history step is opened here; knobDragStarted and knobDragEnded put the whole drag into one.
    if (knob->id < 0 || knob->id >= knobCount)
        return;
    masteringParameters[(size_t) knob->id] = knob->getValue();
    const auto message = knobMessage (knob->id, knob->getValue());
    feedback.showMessage (message.text, message.corner);
    processor->updateRealtimeParameters();
    markPresetIfEdited();
}

void MainScene::sliderValueChanged (juce::Slider* slider)
{
    if (slider != &ceilingSlider)
        return;
    // A value typed into the box, or a click, is a step of its own; a drag is one step.
    const auto oneStep = ! editing;
    // `oneStep` is taken before beginControlsEdit sets `editing`, so the step closed at the end is
    // one opened here. During a drag it is false, and sliderDragEnded closes the step instead.
    if (oneStep)
        beginControlsEdit();
    masteringParameters[MasteringParameter::ceiling] = (float) ceilingSlider.getValue();
    const auto message = ceilingMessage (ceilingSlider.getValue());
    feedback.showMessage (message.text, message.corner);
    markPresetIfEdited();
    if (oneStep)
        endControlsEdit();
}

void MainScene::buttonClicked (VLButton* button)
{
    // The P and S keys call this method directly, so the check also keeps a key from doing what
    // its disabled button would refuse.
    if (! button->isEnabled())
        return;

    if (button == &truePeakButton)
    {
        // The value has to change between begin and end, since endControlsEdit compares the
        // controls with those saved here and records a step only when they differ.
        beginControlsEdit();
        // The switch is stored as a float among the other parameters; above 0.5 counts as on. A
        // stored 1.0 therefore gives `on` = false and is written back as 0.0.
        const auto on = masteringParameters[MasteringParameter::truePeak].load() <= 0.5f;
        masteringParameters[MasteringParameter::truePeak] = on ? 1.0f : 0.0f;
        truePeakButton.isActive = on;
        truePeakButton.updateColours();
        markPresetIfEdited();
        endControlsEdit();
    }
    else if (button == &processButton)
    {
        askToProcess();
    }
    else if (button == &saveButton)
    {
        saveScene.setVisible (true);
        saveScene.toFront (false);
    }
    else if (button == &albumButton)
    {
        albumScene.setVisible (true);
        albumScene.toFront (false);
        showRealTimeDisplayIfUncovered();
    }
    else if (button == &savePresetButton)
    {
        // The dialog belongs to this screen and stays in this member after the window closes,
        // until the next press replaces it.
        presetDialog = std::make_unique<InputDialogComponent>();
        presetDialog->mainScene = this;
        presetDialog->processor = processor;
        presetDialog->setBounds (0, 20, 300, 65);

        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = "Save Preset Name";
        options.dialogBackgroundColour = juce::Colour (0xFF000000);
        // Non-owned, because the unique_ptr already deletes the content; a window that owned it
        // would delete it a second time.
        options.content.setNonOwned (presetDialog.get());
        options.escapeKeyTriggersCloseButton = true;
        options.useNativeTitleBar = false;
        options.resizable = false;
        options.launchAsync();
    }
    else if (button == &erasePresetButton)
    {
        askToErasePreset();
    }
}

// The mode switch and the reset of the play button come before any check, so they take effect even
// when there is no track to process or the user cancels.
void MainScene::askToProcess()
{
    switchToProcessMode();
    player.playState = 0;
    player.playButton.isActive = false;
    player.playButton.updateColours();
    // Fixed before the question is asked, so the wording below and the job agree on selection or
    // whole track; startProcessing does not set it again.
    processor->processSelection = selectionActive == 1;

    const auto status = processor->status.load();
    if (status != Loaded && status != Processed)
        return;

    const auto selection = processor->processSelection.load();
    const auto title = selection ? "Process selection" : "Process entire track!";
    const auto message = juce::String (selection ? "You are about to process your current selection."
                                                 : "You are about to process this track.")
                         + whatProcessAims() + " This process may take a while depending on your selected quality setting. Please note any previous processing will be overwritten!\n\nContinue?";

    // The box returns at once and answers later, when this screen may already be gone; the
    // SafePointer then reads as null and nothing starts. Result 1 is the OK button.
    juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::InfoIcon, title, message, this,
                                             juce::ModalCallbackFunction::create ([safeThis = juce::Component::SafePointer<MainScene> (this)] (int result)
                                                                                  {
                                                                                      if (result == 1 && safeThis != nullptr)
                                                                                          safeThis->startProcessing();
                                                                                  }));
}

bool MainScene::isMatchingReference() const
{
    return optionsScene.matchesReference() && reference != nullptr;
}

// Follows the same precedence as startProcessing, and the two must change together. Each sentence
// starts with a space because it is appended to another; with a target of -14 and no reference it
// reads " It is brought to the target loudness of -14.0 LUFS."
juce::String MainScene::whatProcessAims() const
{
    const auto target = targetLoudnessLufs();
    const auto lufs = [] (double value) { return juce::String (value, 1) + " LUFS"; };
    if (isMatchingReference())
    {
        const auto name = " '" + referenceFile.getFileName() + "'";
        if (target)
            return " It takes on the tone and width of the reference" + name + ", at the target loudness of " + lufs (*target) + ".";
        // The reference may have no measured loudness; the sentence then ends after the file name,
        // without a figure.
        const auto& loudness = reference->analysis.integratedLufs;
        return " It takes on the tone, width and loudness of the reference" + name
               + (loudness ? " (" + lufs (*loudness) + ")." : juce::String ("."));
    }
    return target ? " It is brought to the target loudness of " + lufs (*target) + "." : juce::String();
}

void MainScene::startProcessing()
{
    // The claim comes first, so that when another job holds the processor its settings stay as
    // they are. Everything written below belongs to the job just claimed.
    if (! processor->claimJob())
    {
        showProblem ("Cannot process", "Another track is loading or being processed. Try again when it has finished.");
        return;
    }

    // Read by the job when its thread starts.
    processor->targetSampleRate = chosenProcessingRate();
    // A target wins; a matched reference gives the tone, the width, and the
    // loudness when there is no target.
    processor->reference = isMatchingReference() ? reference : nullptr;
    processor->targetLoudness = targetLoudnessLufs();
    applyMasteringOptions();

    setButtonEnabled (player.buttonA, true);
    processInstruction.setVisible (false);
    // The lambda captures the processor pointer and not `this`, so the worker thread does not
    // reach into the screen.
    startWorker ([job = processor] { job->runClaimedJob(); });
}

void MainScene::showProblem (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

void MainScene::showRealTimeDisplayIfUncovered()
{
    // The spectrum may draw through a native window that no sibling covers,
    // so the panel steps aside while an overlay is open.
    const auto show = processor->mode.load() == 1 && ! isCoveredByOverlay();
    if (realTimeDisplay->isVisible() != show)
        realTimeDisplay->setVisible (show);
}

// A new overlay has to be added here; otherwise keys and dropped files would act on the screen
// behind it, and the realtime panel would stay visible.
bool MainScene::isCoveredByOverlay() const
{
    return saveScene.isVisible() || optionsScene.isVisible() || albumScene.isVisible() || processingScene.isVisible();
}

// Quit, undo and redo are tested before the overlay check and so work while an overlay is open.
// Every key is reported as used, including those that do nothing here.
bool MainScene::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key == juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0) && onQuitRequested)
    {
        onQuitRequested();
        return true;
    }
    const auto command = juce::ModifierKeys::commandModifier;
    if (key == juce::KeyPress ('z', command, 0))
    {
        controlsHistory.undo();
        return true;
    }
    if (key == juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0) || key == juce::KeyPress ('y', command, 0))
    {
        controlsHistory.redo();
        return true;
    }
    if (isCoveredByOverlay())
        return true;

    // Only space and the arrows require that no modifier is held. Letters are folded to upper
    // case, so the key code matches in either case.
    const auto plainKey = ! key.getModifiers().isAnyModifierKeyDown();
    const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    if (key.getKeyCode() == juce::KeyPress::spaceKey && plainKey)
    {
        if (player.playButton.isEnabled())
            player.togglePlay();
    }
    else if ((key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey) && plainKey
             && processor->mode.load() == 0)
    {
        // Down picks the processed track and up the source, in process mode only.
        chooseTrack (key.getKeyCode() == juce::KeyPress::downKey);
    }
    else if (letter == 'L')
    {
        const auto start = processor->processedStart.load();
        const auto end = processor->processedEnd.load();
        // Equal ends mean there is no processed stretch to select.
        if (start != end)
            selectStretch (start, end);
    }
    else if (letter == 'M')
    {
        player.toggleLevelMatch();
    }
    else if (letter == 'R')
    {
        playReference();
    }
    else if (letter == 'P')
    {
        buttonClicked (&processButton);
    }
    else if (letter == 'S')
    {
        buttonClicked (&saveButton);
    }
    return true;
}

void MainScene::chooseTrack (bool processedTrack)
{
    auto& view = processedTrack ? processedView : sourceView;
    auto& button = processedTrack ? player.buttonB : player.buttonA;
    // Buffer and sample rate are taken in one call, so the player is given a rate that belongs to
    // the buffer it plays.
    const auto processed = processor->getProcessedTrack();
    const auto track = processedTrack ? processed.buffer : processor->getSourceBuffer();
    const auto shown = view.getBuffer();
    // Nothing changes when the view has no more than one sample to show, the track's button is
    // disabled, or the player already has this track; choosing the current track again therefore
    // does not set its source anew.
    if (shown == nullptr || shown->getNumSamples() <= 1 || ! button.isEnabled() || player.isSource (track))
        return;

    player.selectSourceButton (button);
    player.setSource (track, processedTrack ? processed.sampleRate : processor->sourceSampleRate);
    updateWaveformAlphas();
}

void MainScene::mouseDown (const juce::MouseEvent& event)
{
    const auto onSource = event.eventComponent == &sourceView;
    if (! onSource && event.eventComponent != &processedView)
        return;

    // Position is passed as a fraction of the width: a press at x = 200 in a view 800 wide seeks
    // to 0.25. The source view's width serves for both waveforms.
    if (player.sourceLength() > 1 && processor->sourceLength > 1)
        player.seek (event.position.x / sourceView.getWidth());
    if (processor->mode.load() == 0)
        chooseTrack (! onSource);
}

void MainScene::waveformDragged (const juce::MouseEvent& event)
{
    const auto dx = juce::roundToInt (event.position.x - event.mouseDownPosition.x);
    const auto x0 = juce::roundToInt (event.mouseDownPosition.x);
    const auto width = (double) sourceView.getWidth();
    // A press without horizontal movement is no selection, and a view without width would make the
    // divisions below meaningless.
    if (dx == 0 || width <= 0.0)
        return;

    // Fractions are held to 0..1 because a drag can leave the view. With width 800, a drag from
    // 600 by +300 gives a = 0.75 and b = 1.125, cut to 1.0. Dragging leftwards gives b < a.
    const auto a = juce::jlimit (0.0, 1.0, x0 / width);
    const auto b = juce::jlimit (0.0, 1.0, (x0 + dx) / width);

    // A stopped player outside the new stretch moves to its start.
    const auto where = player.positionFraction();
    if (player.sourceLength() > 0 && ! player.isPlaying() && (where < std::min (a, b) || where > std::max (a, b)))
    {
        player.seek (std::min (a, b));
        placePlayheads();
    }

    selectStretch (a, b);
}

// What is shown selected is what the next job processes.
void MainScene::selectStretch (double a, double b)
{
    // The ends may come in either order; the processor is given them sorted, so a drag from 0.6
    // back to 0.2 is stored as 0.2 to 0.6.
    player.setLoop (a, b);
    processor->selectionStart = std::min (a, b);
    processor->selectionEnd = std::max (a, b);
    for (auto* view : { &sourceView, &processedView })
        view->selection.setRange (a, b);
    selectionActive = 1;
    // Comes last, as it reads the selection flag and the ends stored above.
    compareLevels();
}

// The processor's selection ends keep their old values; it is selectionActive = 0 that makes
// askToProcess take the whole track and compareLevels use the processed stretch.
void MainScene::removeSelection()
{
    player.clearLoop();
    selectionActive = 0;
    for (auto* view : { &sourceView, &processedView })
        view->selection.setVisible (false);
    compareLevels();
}

// Serves both the album screen and applyMasteringOptions, so album and single-track jobs get the
// same options from the same choices.
MasteringOptions MainScene::chosenMasteringOptions() const
{
    return MasteringOptions::clean (dynamicsOversampling,
                                    truePeakLimits ? MasteringOptions::TruePeakMode::limit : MasteringOptions::TruePeakMode::scale);
}

void MainScene::applyMasteringOptions()
{
    processor->masteringOptions = chosenMasteringOptions();
}

double MainScene::chosenProcessingRate() const
{
    // Indexed by the box's item id: 1 gives 44100 and 4 gives 96000. Id 5, and 0 when nothing is
    // selected, give 0.0. A new item needs both an entry here and a wider range check below.
    static constexpr double ratesById[] = { 0.0, 44100.0, 48000.0, 88200.0, 96000.0, 0.0 };
    const auto id = sampleRateBox.getSelectedId();
    return id >= 1 && id <= 5 ? ratesById[id] : 0.0;
}
