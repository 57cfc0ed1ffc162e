// Opening a track: the file dialog, drops, the command line, and what the
// timer does when the load ends.
#include "MainScene.h"

#include "persistence/AppData.h"
#include "shared/Diagnostics.h"
#include "ui/widgets/FileDialogFocus.h"

#include <thread>

namespace
{
// The extension from the last dot of the file name, lower-cased; empty when
// the name has no dot (a dot in a folder name does not count).
juce::String droppedExtension (const juce::String& path)
{
    // Found in the bytes: JUCE's character positions go astray in names that are not UTF-8.
    return FileNameFields::fromPath (path).fileExtension.toLowerCase();
}
}

void MainScene::browseForFile()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Select an audio file", openDialogFolder(), trackFilePatterns(), true);
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser)
                              {
                                  if (chooser.getResult() != juce::File())
                                      startLoading (std::make_shared<juce::File> (chooser.getResult()), false);
                              });
    focusFileDialogNameBox();
}

bool MainScene::isInterestedInFileDrag (const juce::StringArray&)
{
    return true;
}

void MainScene::filesDropped (const juce::StringArray& files, int x, int y)
{
    writeDiagnosticLine (std::to_string (x) + ":" + std::to_string (y));
    // As keys do, a drop waits while any overlay is open.
    if (files.isEmpty() || isCoveredByOverlay())
        return;
    openFile (juce::File (files[0]), true);
}

void MainScene::openFile (const juce::File& file, bool fromDrop)
{
    const auto path = file.getFullPathName();
    writeDiagnosticLine (path.toStdString());
    const auto extension = droppedExtension (path);
    writeDiagnosticLine ("Ext: " + extension.toStdString());

    if (! hasTrackExtension (path))
    {
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Drag and drop error", "File type not supported!");
        return;
    }
    startLoading (std::make_shared<juce::File> (file), fromDrop);
}

void MainScene::startLoading (std::shared_ptr<juce::File> file, bool fromDrop)
{
    processor->setListener (this);
    if (! processor->claimLoad())
    {
        showProblem ("Cannot open " + file->getFileName(),
                     processor->status.load() == Processing ? "A track is being processed. Open the next one when the job has finished or been cancelled."
                                                            : "Another track is still loading. Try again in a moment.");
        return;
    }

    loadPending = true;
    dropInstruction.setVisible (false);
    icon->setVisible (false);
    if (fromDrop)
    {
        sourceView.setAlpha (0.7f);
        processedView.setAlpha (0.7f);
    }
    modeToggle.setEnabled (false);
    setButtonEnabled (processButton, false);
    setButtonEnabled (saveButton, false);

    processor->setSourceFile (file);
    feedback.showMessage ("LOADING TRACK", 0);
    startWorker ([loader = processor] { loader->loadClaimedFile(); });
}

void MainScene::handleLoadResult()
{
    loadPending = false;
    modeToggle.setEnabled (true);

    if (processor->loadFailureReason.isNotEmpty())
    {
        const auto failed = processor->getSourceFile();
        showProblem ("Cannot open " + (failed != nullptr ? failed->getFileName() : juce::String ("the track")),
                     "Could not open " + (failed != nullptr ? failed->getFullPathName() : juce::String()) + ": "
                         + processor->loadFailureReason + ".");

        // The previous track, its waveforms and its processed result stay.
        const auto hasTrack = processor->status.load() != Idle;
        dropInstruction.setVisible (! hasTrack);
        icon->setVisible (! hasTrack);
        setButtonEnabled (processButton, hasTrack && sourceView.isDrawingFinished());
        setButtonEnabled (saveButton, hasProcessedTrack() && processedView.isDrawingFinished());
        if (hasTrack)
            processor->mode.load() == 1 ? switchToRealtimeMode() : switchToProcessMode();
        return;
    }

    auto warnings = processor->loadWarnings;
    warnings.addArray (processor->masteringWarnings);
    if (! warnings.isEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Loaded with warnings",
                                                processor->getSourceFile()->getFileName() + ": " + warnings.joinIntoString (";\n") + ".");

    // A new track: the old track and result no longer belong to it; the
    // player lets go of them only now, so that a failed load leaves it playable.
    player.reset();
    processor->setProcessedBuffer (std::make_shared<IProcessor::Buffer>(), processor->sourceSampleRate);
    processedView.clear();
    processedMeasurer.forget();
    processedView.setFigures ({}, false);
    loadedLufs.reset();
    processedLufs.reset();
    removeSelection();
    const auto track = processor->getSourceBuffer();
    sourceView.renderWaveform (track, processor->sourceSampleRate);
    sourceView.setCaption (processor->fileName);
    sourceView.setFigures ({}, false);
    sourceMeasurer.measure (track, { 0, track->getNumSamples() }, processor->sourceSampleRate);
    rememberTrackFolder (*processor->getSourceFile());
    if (processor->mode.load() == 1)
        switchToRealtimeMode();
    else
        switchToProcessMode();
}
