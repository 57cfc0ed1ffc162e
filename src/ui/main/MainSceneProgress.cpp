// The 50 ms timer that follows the processor and the waveform drawings, and
// the two modes it puts the screen in.
#include "MainScene.h"

#include "persistence/FileIdentity.h"
#include "shared/Diagnostics.h"
#include "ui/waveform/LoudnessFigures.h"

void MainScene::timerCallback()
{
    // The keys work from the start and again after a dialog closes, without
    // a click into the window first.
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus is taken when nothing has it or when a parent of this scene has it. A child such as a
    // text field, or another window's component, keeps it.
    if (isShowing() && (focused == nullptr || focused->isParentOf (this)))
        grabKeyboardFocus();

    // A save asked for on the way out, then called off, no longer quits.
    if (quitAfterSave && ! saveScene.isVisible())
        quitAfterSave = nullptr;

    // A long load (an hour of MP3 takes seconds) keeps saying so until it ends.
    if (loadPending)
        feedback.showMessage ("LOADING TRACK", 0);

    // Status changes are handled before the drawings are polled, so the buttons set below already
    // follow the new status.
    if (processor->statusChangedSinceLastTick())
    {
        updateWaveformAlphas();
        handleStatusChange();
    }

    pollWaveforms();
    showMeasurements();
    placePlayheads();

    // Raised by the dialog that saves a preset. It is a counter, but one refresh answers several
    // saves, and the last index stored is the one selected.
    if (presetRefreshPending != 0)
    {
        presetRefreshPending = 0;
        refreshPresetList (presetIndexToSelect);
    }

    showRealTimeDisplayIfUncovered();
    master.update();
    uncoveredAreas.check (getTopLevelComponent());
}

void MainScene::handleStatusChange()
{
    switch (processor->status.load())
    {
        // Both states can end a load. Without a pending load there is nothing to do, as when the
        // Stopped case below sets the status back to Loaded.
        case Loaded:
        case Idle:
            if (loadPending)
                handleLoadResult();
            break;

        case Processing:
            setButtonEnabled (processButton, false);
            setButtonEnabled (saveButton, false);
            processingScene.setVisible (true);
            processingScene.repaint();
            break;

        case Processed:
        {
            // A new result counts as unsaved from here on, which is what makes askBeforeQuitting
            // ask about it.
            masterSaved = false;
            processingScene.setVisible (false);
            const auto processed = processor->getProcessedTrack();
            processedView.renderWaveform (processed.buffer, processed.sampleRate);
            measureProcessedTrack();
            if (processor->loudnessShortfall.isNotEmpty())
                showProblem ("Target loudness not reached", "The target loudness was not reached: " + processor->loudnessShortfall + ".");
            break;
        }

        case Stopped:
            // The previous result is kept: it stays visible and savable.
            processingScene.setVisible (false);
            // A job can also stop without a reason to report; then no message appears.
            if (processor->jobFailureReason.isNotEmpty())
                showProblem ("Processing failed", "The track could not be processed: " + processor->jobFailureReason + ".");
            // Back to Loaded, so that the rest of the screen treats the track as ready for another
            // run.
            processor->status = Loaded;
            setButtonEnabled (processButton, true);
            // If the earlier result is still being drawn, Save stays off here and pollWaveforms
            // turns it on when the drawing is done.
            setButtonEnabled (saveButton, hasProcessedTrack() && processedView.isDrawingFinished());
            if (processor->mode.load() == 0)
                processInstruction.setVisible (! hasProcessedTrack());
            break;

        default:
            break;
    }
}

// Handles one thing per tick: the source drawing first, then the processed one, then the progress
// display. What is left waits for the next tick, 50 ms later.
void MainScene::pollWaveforms()
{
    // Buttons follow the drawings only while no load or job runs.
    const auto status = processor->status.load();
    const auto idle = status != Loading && status != Processing;

    if (sourceView.pollDrawingState())
    {
        const auto shown = sourceView.acknowledgeDrawing();
        setButtonEnabled (processButton, idle && shown);
        if (shown)
            for (auto* button : { &player.buttonA, &player.playButton })
                setButtonEnabled (*button, true);
    }
    else if (processedView.pollDrawingState())
    {
        // acknowledgeDrawing stands first on purpose: with the operands swapped, a drawing that
        // finishes during a load or a job would not be acknowledged.
        if (processedView.acknowledgeDrawing() && idle)
        {
            setButtonEnabled (saveButton, hasProcessedTrack());
            setButtonEnabled (processButton, true);
            for (auto* button : { &player.buttonA, &player.buttonB, &player.playButton })
                setButtonEnabled (*button, true);
        }
    }
    else if (status == Processing && processor->progressChangedSinceLastTick())
    {
        // Repaints just the progress area, as the rest of the processing screen doesn't change
        // with each step.
        processingScene.repaint (ProcessingScene::progressArea());
    }
}

// Needs a processed track, since the buffer is used without a null check. The old figures are
// cleared first so they don't stand beside the new waveform; the new ones arrive later through
// showMeasurements.
void MainScene::measureProcessedTrack()
{
    const auto [track, rate] = processor->getProcessedTrack();
    processedView.setFigures ({}, false);
    processedMeasurer.measure (track, processor->processedFrames (track->getNumSamples()), rate);
    compareLevels();
}

// Collects what the measurers have finished since the last tick; one with nothing to give is
// skipped. Each new loudness is stored before updateReferenceGain runs, because the gain is worked
// out from loadedLufs and processedLufs.
void MainScene::showMeasurements()
{
    if (const auto loaded = sourceMeasurer.takeResult())
    {
        sourceView.setFigures (loudnessFiguresText (*loaded), false);
        loadedLufs = loaded->integratedLufs;
        updateReferenceGain();
        writeDiagnosticLine ("Loaded loudness : " + loudnessSentence (*loaded).toStdString());
    }
    if (const auto processed = processedMeasurer.takeResult())
    {
        // Players and converters clip what goes over full scale between
        // samples; the limiter alone does not see it.
        const auto overs = hasInterSampleOvers (*processed);
        auto text = loudnessFiguresText (*processed);
        // The advice depends on the TRUE PEAK switch: when it is already on, turning it on can't
        // help, so a lower ceiling is suggested instead.
        if (overs)
            text << (masteringParameters[MasteringParameter::truePeak].load() > 0.5f ? "  over 0 dBTP: lower the ceiling"
                                                                                     : "  over 0 dBTP: TRUE PEAK keeps it under the ceiling");
        processedView.setFigures (text, overs);
        processedLufs = processed->integratedLufs;
        updateReferenceGain();
        writeDiagnosticLine ("Processed loudness : " + loudnessSentence (*processed).toStdString());
    }
    // The measurement of a saved file arrives on a later tick and shows the SAVED message with its
    // figures added.
    if (const auto saved = savedMeasurer.takeResult())
        showSaved (loudnessFiguresText (*saved));
    takeComparedLevels();
    takeReference();
}

void MainScene::showSaved (const juce::String& figures)
{
    juce::StringArray detail { savedFile.getFileName(), "in " + folderOf (savedFile).getFullPathName() };
    if (figures.isNotEmpty())
        detail.add (figures);
    feedback.showMessage ("SAVED", 0, detail);
}

bool MainScene::hasProcessedTrack() const
{
    const auto track = processor->getProcessedBuffer();
    return track != nullptr && track->getNumSamples() > 0;
}

void MainScene::setButtonEnabled (VLButton& button, bool enabled)
{
    button.setEnabled (enabled);
    button.updateColours();
}

// Does nothing while the player's block counter stands still, which spares two waveform repaints
// per tick when no audio runs.
void MainScene::placePlayheads()
{
    const auto counter = player.blockCounter.load();
    if (counter == player.lastBlockCounter)
        return;
    player.lastBlockCounter = counter;

    // The line is 2 pixels wide and starts one pixel early to centre it on the position: at half
    // of a width of 800, x is 399 and the line covers 399 and 400. At the very start x is -1 and
    // one pixel shows. Both views use the source view's width.
    const auto x = (int) (player.positionFraction() * sourceView.getWidth() - 1.0);
    for (auto* view : { &sourceView, &processedView })
    {
        view->playhead.setBounds (x, 0, 2, view->getHeight());
        view->repaint();
    }
}

// Without an audio engine there is no device rate to ask for, so 44100 Hz stands in.
double MainScene::deviceSampleRate() const
{
    return player.audioEngine != nullptr ? player.audioEngine->sampleRate.load() : 44100.0;
}

// Mode 0 is process mode. The player goes back to the source track with A selected, and B can be
// chosen only if there is a result with samples in it.
void MainScene::switchToProcessMode()
{
    processor->mode = 0;
    modeToggle.isOn = false;
    modeToggle.repaint();
    feedback.showMessage ("PROCESS MODE", 0);

    const auto track = processor->getSourceBuffer();
    const auto result = processor->getProcessedBuffer();
    player.buttonA.isActive = true;
    setButtonEnabled (player.buttonA, track->getNumSamples() > 0);
    player.buttonB.isActive = false;
    setButtonEnabled (player.buttonB, result->getNumSamples() > 0);
    player.setSource (track, processor->sourceSampleRate);

    sourceView.setAlpha (1.0f);
    processedView.setAlpha (0.7f);
    processedView.setVisible (true);
    showRealTimeDisplayIfUncovered();
    // The hint to press PROCESS appears just for a loaded track without a result.
    processInstruction.setVisible (processor->status.load() == Loaded && ! hasProcessedTrack());
    sampleRateBox.setEnabled (true);
}

// Mode 1 is realtime mode. The options are applied and the chain is prepared for the device's rate
// before realtimeChainOn is set, so the chain isn't switched on with settings from an earlier use.
void MainScene::switchToRealtimeMode()
{
    processor->mode = 1;
    modeToggle.isOn = true;
    modeToggle.repaint();
    applyMasteringOptions();
    processor->prepareRealtime (deviceSampleRate());
    feedback.showMessage ("REALTIME MODE", 0);

    // A loaded track becomes the source, which also replaces a reference that was playing. With no
    // track loaded, a playing reference is stopped instead.
    if (const auto track = processor->getSourceBuffer(); track->getNumSamples() > 0)
        player.setSource (track, processor->sourceSampleRate);
    else if (reference != nullptr && player.isSource (reference->samples))
        player.reset(); // the chain is not for the reference
    processor->realtimeChainOn = true;
    // Unlike in process mode, A and B are both enabled without looking for a track or a result.
    setButtonEnabled (player.buttonA, true);
    player.selectSourceButton (player.buttonB);
    setButtonEnabled (player.buttonB, true);

    sourceView.setAlpha (1.0f);
    processedView.setVisible (false);
    showRealTimeDisplayIfUncovered();
    sampleRateBox.setEnabled (false);
    icon->setVisible (false);
    processInstruction.setVisible (false);
}

// Full strength marks the waveform being heard. Realtime mode stops after the first line, as the
// processed view is hidden there.
void MainScene::updateWaveformAlphas()
{
    sourceView.setAlpha (1.0f);
    if (processor->mode.load() != 0)
        return;
    // The reference (R) dims both.
    const auto playingResult = player.buttonA.isEnabled() && player.buttonB.isEnabled() && player.buttonB.isActive;
    // With A and B both enabled, A active gives 1.0 and 0.5, B active gives 0.5 and 1.0, and
    // neither active, as when the reference plays, gives 0.5 for both. If either button is
    // disabled, the loaded track counts as the one heard.
    const auto playingLoaded = ! player.buttonA.isEnabled() || player.buttonA.isActive || ! player.buttonB.isEnabled();
    sourceView.setAlpha (playingLoaded && ! playingResult ? 1.0f : 0.5f);
    processedView.setAlpha (playingResult ? 1.0f : 0.5f);
}
