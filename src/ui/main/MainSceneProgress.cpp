// The 50 ms timer that follows the processor and the waveform drawings, and
// the two modes it puts the screen in.
#include "MainScene.h"

void MainScene::timerCallback()
{
    // The keys work from the start and again after a dialog closes, without
    // a click into the window first.
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (isShowing() && (focused == nullptr || focused->isParentOf (this)))
        grabKeyboardFocus();

    if (processor->statusChangedSinceLastTick())
    {
        updateWaveformAlphas();
        handleStatusChange();
    }

    pollWaveforms();

    if (presetRefreshPending != 0)
    {
        presetRefreshPending = 0;
        refreshPresetList (presetIndexToSelect);
    }
}

void MainScene::handleStatusChange()
{
    switch (processor->status.load())
    {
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
            processingScene.setVisible (false);
            processedView.renderWaveform (processor->getProcessedBuffer(), processor->targetSampleRate);
            break;

        case Stopped:
            // The previous result is kept: it stays visible and savable.
            processingScene.setVisible (false);
            processor->status = Loaded;
            setButtonEnabled (processButton, true);
            setButtonEnabled (saveButton, hasProcessedTrack() && processedView.isDrawingFinished());
            if (processor->mode.load() == 0)
                processInstruction.setVisible (! hasProcessedTrack());
            break;

        default:
            break;
    }
}

void MainScene::pollWaveforms()
{
    // Buttons follow the drawings only while no load or job runs.
    const auto status = processor->status.load();
    const auto idle = status != Loading && status != Processing;

    if (sourceView.pollDrawingState())
    {
        sourceView.acknowledgeDrawing();
        setButtonEnabled (processButton, idle && sourceView.drawingState.load() == WaveFormView::Shown);
    }
    else if (processedView.pollDrawingState())
    {
        if (processedView.acknowledgeDrawing() && idle)
        {
            setButtonEnabled (saveButton, hasProcessedTrack());
            setButtonEnabled (processButton, true);
        }
    }
    else if (status == Processing && processor->progressChangedSinceLastTick())
    {
        processingScene.repaint (ProcessingScene::progressArea());
    }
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

void MainScene::switchToProcessMode()
{
    processor->mode = 0;
    modeToggle.isOn = false;
    modeToggle.repaint();
    feedback.showMessage ("PROCESS MODE", 0);
    sourceView.setAlpha (1.0f);
    processedView.setAlpha (0.7f);
    processedView.setVisible (true);
    processInstruction.setVisible (processor->status.load() == Loaded && ! hasProcessedTrack());
    sampleRateBox.setEnabled (true);
}

void MainScene::switchToRealtimeMode()
{
    processor->mode = 1;
    modeToggle.isOn = true;
    modeToggle.repaint();
    feedback.showMessage ("REALTIME MODE", 0);
    processor->realtimeChainOn = true;
    sourceView.setAlpha (1.0f);
    processedView.setVisible (false);
    sampleRateBox.setEnabled (false);
    icon->setVisible (false);
    processInstruction.setVisible (false);
}

void MainScene::updateWaveformAlphas()
{
    // Until playback chooses between the two tracks, the loaded one leads.
    sourceView.setAlpha (1.0f);
    if (processor->mode.load() == 0)
        processedView.setAlpha (0.5f);
}
