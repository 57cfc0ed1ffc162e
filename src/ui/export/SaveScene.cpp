/*
 * Carries a save from the SAVE button to a finished audio file. A press checks that there is
 * something to write, then opens an asynchronous dialog whose answer goes to fileChosen; this
 * settles the name and format and calls writeTo. That starts a worker and a 50 ms timer, and the
 * timer collects the worker's outcome, reports it and closes the screen on success. The worker
 * passes its progress back through the atomic writtenShare and works on its own copies of the
 * settings and target. From the start of a write until its outcome is taken, writingTo holds a
 * file, and this is what blocks other choices and keeps the screen open.
 */
#include "SaveScene.h"

#include "engine/analysis/DeliveredTrack.h"
#include "engine/parameters/MasteringParameters.h"
#include "persistence/FileIdentity.h"
#include "ui/widgets/FileDialogFocus.h"

SaveScene::SaveScene()
{
    // Labels are set here and in showWriting by code, so typing into them is ruled out.
    for (auto* label : { &bitDepthLabel, &fileTypeLabel, &ditherLabel })
        label->setEditable (false);

    addAndMakeVisible (bitDepthLabel);
    // The buttons set up with true here, 16bit and .wav, agree with the starting values of
    // bitDepth and fileFormat; a new default must be changed in both places.
    bits16Button.setUp ("16bit", this, true);
    bits24Button.setUp ("24bit", this);
    bits32Button.setUp ("32bit", this);
    addAndMakeVisible (fileTypeLabel);
    wavButton.setUp (".wav", this, true);
    aiffButton.setUp (".aiff", this);
    flacButton.setUp (".flac", this);
    mp3Button.setUp (".mp3", this);
    opusButton.setUp (".opus", this);
    addAndMakeVisible (ditherLabel);
    for (auto* button : choiceButtons())
        addAndMakeVisible (*button);

    // The ids are cast straight to DitherType in currentSettings, so they must keep matching that
    // enum's values. JUCE reserves id 0 for "nothing selected", so the numbering starts at 1.
    ditherBox.addItem ("None", 1);
    ditherBox.addItem ("Rectangular", 2);
    ditherBox.addItem ("Triangular", 3);
    ditherBox.addItem ("POW-r2", 4);
    ditherBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (ditherBox);

    tagsLabel.setEditable (false);
    addAndMakeVisible (tagsLabel);
    // In the order of tagKeys, since the same index picks the editor, its placeholder and its key.
    const char* placeholders[] = { "Title", "Artist", "Album", "Track number", "ISRC (GBAYE2500001)" };
    for (size_t i = 0; i < tagEditors.size(); ++i)
    {
        tagEditors[i].setTextToShowWhenEmpty (placeholders[i], juce::Colours::grey);
        addAndMakeVisible (tagEditors[i]);
    }
    // Index 3 is the "track" entry of tagKeys: digits alone, four at most.
    tagEditors[3].setInputRestrictions (4, "0123456789");

    saveButton.normal.fill = juce::Colour (0xFF4A61AF);
    saveButton.borderThickness = 0.0f;
    saveButton.setUp ("SAVE", this);
    addAndMakeVisible (saveButton);
    cancelButton.borderThickness = 0.0f;
    cancelButton.setUp ("CANCEL", this);
    // Added hidden; showWriting reveals it and the progress text while a write runs.
    addChildComponent (cancelButton);
    progressLabel.setEditable (false);
    addChildComponent (progressLabel);

    closeButton.listener = this;
    addAndMakeVisible (closeButton);
}

void SaveScene::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void SaveScene::resized()
{
    closeButton.setBounds (getWidth() - 52, 20, 32, 32);

    // Margins of 300 at the sides and 100 above and below: a screen of 1040 by 540 leaves 440 by
    // 340. The max calls keep a smaller screen from giving negative sizes.
    auto area = juce::Rectangle<int> (300, 100, std::max (0, getWidth() - 600), std::max (0, getHeight() - 200));
    bitDepthLabel.setBounds (area.removeFromTop (30));
    auto row = area.removeFromTop (25);
    bits16Button.setBounds (row.removeFromLeft (100));
    row.removeFromLeft (5);
    bits24Button.setBounds (row.removeFromLeft (100));
    row.removeFromLeft (5);
    bits32Button.setBounds (row.removeFromLeft (100));
    area.removeFromTop (20);
    ditherLabel.setBounds (area.removeFromTop (30));
    ditherBox.setBounds (area.removeFromTop (25).removeFromLeft (160));
    area.removeFromTop (20);
    fileTypeLabel.setBounds (area.removeFromTop (30));
    row = area.removeFromTop (25);
    // The lossy types narrower, so that all five fit the strip.
    for (const auto& [button, width] : { std::pair { &wavButton, 100 }, { &aiffButton, 100 }, { &flacButton, 100 }, { &mp3Button, 60 }, { &opusButton, 60 } })
    {
        // The buttons and the gaps between them take 3 x 100 + 2 x 60 + 4 x 5 = 440 pixels, the
        // whole width of the strip at 1040; a wider button would push the last one out.
        button->setBounds (row.removeFromLeft (width));
        row.removeFromLeft (5);
    }
    area.removeFromTop (25);
    row = area.removeFromTop (30);

    // Taking rows from the top leaves the right edge of area where it was, so this column stands
    // beside the settings. At a width of 1040 it runs from x 760 to 1000, with six rows of 30: the
    // heading and five editors.
    auto tags = juce::Rectangle<int> (area.getRight() + 20, 100, 240, 30 * (int) (tagEditors.size() + 1));
    tagsLabel.setBounds (tags.removeFromTop (30));
    for (auto& editor : tagEditors)
        editor.setBounds (tags.removeFromTop (30).withTrimmedBottom (5));

    saveButton.setBounds (row.removeFromLeft (100));
    row.removeFromLeft (10);
    cancelButton.setBounds (row.removeFromLeft (100));
    row.removeFromLeft (10);
    progressLabel.setBounds (row);
}

void SaveScene::mouseDown (const juce::MouseEvent& event)
{
    // A click on the bare background closes the screen, but not during a write, when the progress
    // and CANCEL must stay within reach.
    if (event.eventComponent == this && ! isWriting())
        setVisible (false);
}

void SaveScene::closeButtonClicked (VLCloseButton*)
{
    if (! isEnabled() || ! isVisible() || isWriting())
        return;
    setVisible (false);
}

// The constructor adds these to the screen, buttonClicked recolours them and showWriting disables
// them, so a new choice button must be listed here to take part in any of it.
std::array<VLButton*, 8> SaveScene::choiceButtons()
{
    return { &bits16Button, &bits24Button, &bits32Button, &wavButton, &aiffButton, &flacButton, &mp3Button, &opusButton };
}

// Derives what can be pressed from the format and depth. FLAC at 24 bits leaves 16, 24 and dither
// enabled; WAV at 32 bits leaves all three depths but no dither; MP3 leaves neither depth nor
// dither.
void SaveScene::enableChoicesForFormat()
{
    const auto lossy = isLossy (currentSettings().format);
    bits16Button.setEnabled (! lossy);
    bits24Button.setEnabled (! lossy);
    bits32Button.setEnabled (fileFormat == "wav");
    // 32-bit files are never dithered; the box keeps its choice for later.
    ditherBox.setEnabled (! lossy && bitDepth != 32);
}

// Sets the state without redrawing the buttons; buttonClicked recolours them afterwards.
void SaveScene::chooseBitDepth (int depth)
{
    bitDepth = depth;
    bits16Button.isActive = depth == 16;
    bits24Button.isActive = depth == 24;
    bits32Button.isActive = depth == 32;
    enableChoicesForFormat();
}

void SaveScene::chooseFormat (const juce::String& format)
{
    fileFormat = format;
    wavButton.isActive = format == "wav";
    aiffButton.isActive = format == "aiff";
    flacButton.isActive = format == "flac";
    mp3Button.isActive = format == "mp3";
    opusButton.isActive = format == "opus";
    // Leaving WAV with 32 bits chosen falls back to 24, for the lossy types too, and returning to
    // WAV does not bring the 32 back.
    if (format != "wav" && bitDepth == 32)
        chooseBitDepth (24);
    enableChoicesForFormat();
}

void SaveScene::buttonClicked (VLButton* button)
{
    // Holds to the limits set by enableChoicesForFormat and showWriting, however the click got
    // here.
    if (! button->isEnabled())
        return;
    // Handled before the isWriting test, because CANCEL is the one button that must act during a
    // write.
    if (button == &cancelButton)
    {
        cancelWriting();
        return;
    }
    if (isWriting())
        return;
    if (button == &bits16Button)
        chooseBitDepth (16);
    else if (button == &bits24Button)
        chooseBitDepth (24);
    else if (button == &bits32Button)
        chooseBitDepth (32);
    else if (button == &wavButton)
        chooseFormat ("wav");
    else if (button == &aiffButton)
        chooseFormat ("aiff");
    else if (button == &flacButton)
        chooseFormat ("flac");
    else if (button == &mp3Button)
        chooseFormat ("mp3");
    else if (button == &opusButton)
        chooseFormat ("opus");

    // All eight, because one press can change both groups: .flac after 32bit also moves the depth
    // to 24.
    for (auto* choice : choiceButtons())
        choice->updateColours();

    if (button != &saveButton)
        return;

    // Tags are examined only when the track itself can be saved, and before the dialog opens, so
    // that nobody picks a name for a save that would be refused.
    juce::String tagProblem;
    if (const auto reason = whyNothingCanBeSaved(); reason.isNotEmpty() || ! enteredTags (tagProblem))
    {
        showFailure (reason.isNotEmpty() ? reason : tagProblem);
        return;
    }

    // Held as a member because launchAsync returns at once, and destroying the chooser would take
    // the dialog down with it.
    fileChooser = std::make_unique<juce::FileChooser> ("Save as", suggestedFile(), "*." + fileFormat, true);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this] (const juce::FileChooser& chooser) { fileChosen (chooser.getResult()); });
    focusFileDialogNameBox();
}

// Builds "key=value" entries such as "track=7" and lets TrackTags judge each. Editors that are
// empty or hold just spaces are skipped, so no tags at all is a valid result; the first refusal
// ends the loop and fills in the problem.
std::optional<TrackTags> SaveScene::enteredTags (juce::String& problem) const
{
    TrackTags tags;
    for (size_t i = 0; i < tagEditors.size(); ++i)
        if (const auto text = tagEditors[i].getText().trim(); text.isNotEmpty())
            if (const auto refused = tags.set (std::string (tagKeys[i]) + "=" + text.toStdString()))
            {
                const auto reason = juce::String::fromUTF8 (refused->c_str());
                problem = "The tags cannot be written: " + reason + ".";
                return std::nullopt;
            }
    return tags;
}

juce::String SaveScene::whyNothingCanBeSaved() const
{
    // The status is tested before the buffer is looked at, so a running job is reported as such
    // and its buffer is left alone. A missing processor gets the same answer.
    if (processor == nullptr || processor->status.load() == Processing)
        return "A track is being processed; save it when the job has finished.";
    if (processor->getProcessedBuffer()->getNumSamples() == 0)
        return "There is no processed track to save yet: press PROCESS first.";
    return {};
}

juce::File SaveScene::suggestedFile() const
{
    if (processor == nullptr)
        return {};
    // The parts are joined with nothing between them, so fileFolder must end in a separator:
    // "/music/" and "song" with FLAC chosen give "/music/song.velmora.flac".
    return juce::File (processor->fileFolder + processor->fileBaseName + ".velmora." + fileFormat);
}

// Reflects the buttons and the dither box, not the tags, which writeTo adds. A format name that is
// not recognised counts as WAV.
ExportSettings SaveScene::currentSettings() const
{
    ExportSettings settings;
    settings.bitDepth = bitDepth;
    settings.format = trackFormatNamed (fileFormat.toStdString()).value_or (TrackFormat::wav);
    settings.dither = (DitherType) ditherBox.getSelectedId();
    return settings;
}

void SaveScene::fileChosen (const juce::File& chosen)
{
    if (chosen == juce::File())
    {
        saveButton.isActive = false;
        saveButton.updateColours();
        return;
    }

    // The file written is the one the dialog confirmed when its name says a
    // type this screen writes at the chosen depth; any other name gets the
    // chosen type's extension, and the question about replacing is asked
    // again for it.
    const auto typed = trackFormatOfExtension (chosen.getFileExtension());
    // The typed extension wins over the button: with .wav chosen at 24 bits, "song.aiff" is
    // written as AIFF. WAV is accepted at any depth and lossy types ignore the depth, while
    // "song.flac" at 32 bits is refused and becomes "song.flac.wav".
    const auto writable = typed && (*typed == TrackFormat::wav || isLossy (*typed) || bitDepth != 32);
    // The extension is appended, not substituted, so that "mix.v2" becomes "mix.v2.wav" and keeps
    // its full name.
    const auto target = writable ? chosen : chosen.getSiblingFile (chosen.getFileName() + "." + fileFormat);
    const auto format = writable ? *typed : currentSettings().format;
    if (target == chosen || ! target.exists())
    {
        writeTo (target, format);
        return;
    }
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Replace file")
                             .withMessage (target.getFileName() + " already exists in " + target.getParentDirectory().getFullPathName()
                                           + ". Replace it?")
                             .withButton ("Replace")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);
    // Result 1 is the first button, Replace. The question outlives this call, so target and format
    // are copied, and the SafePointer turns null if the screen is deleted before the answer.
    juce::AlertWindow::showAsync (options, [safeThis = juce::Component::SafePointer<SaveScene> (this), target, format] (int result)
                                  {
                                      if (result == 1 && safeThis != nullptr)
                                          safeThis->writeTo (target, format);
                                  });
}

void SaveScene::writeTo (const juce::File& target, TrackFormat format)
{
    // Checked again because the dialogs are asynchronous: a job may have started or the processed
    // track may have gone since SAVE was pressed.
    if (whyNothingCanBeSaved().isNotEmpty())
    {
        showFailure ("The processed track changed while the dialog was open; nothing was saved.");
        return;
    }
    // Compared with the final target, so a name that gained its extension in fileChosen is covered
    // too.
    if (const auto source = processor->getSourceFile(); source != nullptr && isSameFile (*source, target))
    {
        showFailure (target.getFullPathName() + " is the loaded track; it is never written over. Choose another name.");
        return;
    }

    juce::String tagProblem;
    const auto tags = enteredTags (tagProblem);
    if (! tags)
    {
        showFailure (tagProblem);
        return;
    }
    auto settings = currentSettings();
    // The format settled from the file name replaces the one the buttons show.
    settings.format = format;
    settings.tags = *tags;
    // Reset before the worker starts, since it may report progress at once. Clearing cancelled
    // matters as well: a CANCEL that came too late to stop the previous write leaves it set.
    writtenShare = 0.0f;
    writingTo = target;
    cancelled = false;
    ceilingOfWrite = readMasteringParameters()[MasteringParameter::ceiling];
    // The processed track, settings and target are captured by value, so later changes on the
    // screen do not reach a write under way.
    writing.start ([this, processed = processor->getProcessedTrack(), settings, target] (const std::atomic<bool>& stop) -> std::optional<Outcome>
                   {
                       // Decoding for the figures happens on the worker too, after a successful
                       // lossy write. It is given neither the stop flag nor the progress, so the
                       // percentage stands still meanwhile and CANCEL no longer undoes the file.
                       Outcome outcome { writeProcessedTrack (*processed.buffer, processed.sampleRate, settings, target, &stop, &writtenShare), {} };
                       if (outcome.result.wasOk() && isLossy (settings.format))
                           outcome.decoded = analyseDeliveredFile (target, settings.format);
                       return outcome;
                   });
    showWriting (true);
    startTimer (50);
}

void SaveScene::timerCallback()
{
    // Empty while the worker is still busy, in which case this tick just refreshes the percentage:
    // a share of 0.426 shows as 43 %.
    const auto outcome = writing.takeResult();
    if (! outcome)
    {
        progressLabel.setText ("SAVING " + juce::String (juce::roundToInt (100.0f * writtenShare.load())) + " %", juce::dontSendNotification);
        return;
    }
    stopTimer();
    // Clears writingTo, which ends the writing state, and keeps the name for the messages below.
    const auto target = std::exchange (writingTo, juce::File());
    showWriting (false);
    const auto& written = outcome->result;
    // A cancel counts only if the write failed; one that finished before the stop took effect goes
    // on as a normal save. A failure after CANCEL is reported as the cancel, whatever its cause.
    if (written.failed() && std::exchange (cancelled, false))
    {
        progressLabel.setText ("Save cancelled: nothing was written.", juce::dontSendNotification);
        // Shown again because showWriting has just hidden it.
        progressLabel.setVisible (true);
        return;
    }
    if (written.failed())
    {
        showFailure ("Could not save " + target.getFullPathName() + ": " + written.getErrorMessage() + ".");
        return;
    }
    setVisible (false);
    // A notice, not a failure: the file stays and onSaved is still called. With a ceiling of
    // -1.00, a decoded peak of -0.40 brings it up, while a peak exactly at the ceiling does not.
    if (const auto peak = outcome->decoded ? std::optional (outcome->decoded->truePeakDbtp) : std::nullopt; peak && *peak > ceilingOfWrite)
        juce::AlertWindow::showMessageBoxAsync (
            juce::MessageBoxIconType::InfoIcon, "Saved over the ceiling",
            target.getFileName() + " decodes to a true peak of " + juce::String (*peak, 2) + " dBTP, over the " + juce::String (ceilingOfWrite, 2)
                + " dB ceiling: lossy encoding raises peaks. Processed with a ceiling of "
                + juce::String (codecSafeCeiling (ceilingOfWrite, *peak), 2) + " dB, it decodes under it.");
    if (onSaved)
        onSaved (target, outcome->decoded);
}

void SaveScene::cancelWriting()
{
    // The worker stops within a block and its unfinished file goes with it;
    // a write that completed first is kept, and said to be saved.
    writing.requestStop();
    // Read by timerCallback on this same thread, so it needs no atomic. The screen stays in its
    // writing state until the timer has taken the outcome.
    cancelled = true;
    cancelButton.setEnabled (false);
}

void SaveScene::showWriting (bool shown)
{
    for (auto* button : choiceButtons())
        button->setEnabled (! shown);
    for (auto* control : std::initializer_list<juce::Component*> { &ditherBox, &saveButton, &closeButton })
        control->setEnabled (! shown);
    for (auto& editor : tagEditors)
        editor.setEnabled (! shown);
    // Everything was enabled above regardless of format, so the choices the current format rules
    // out must be disabled again afterwards.
    if (! shown)
        enableChoicesForFormat();
    cancelButton.setVisible (shown);
    // Also undoes the disabling by cancelWriting, so that the next write can be cancelled.
    cancelButton.setEnabled (shown);
    progressLabel.setVisible (shown);
    progressLabel.setText (shown ? "SAVING 0 %" : "", juce::dontSendNotification);
}

void SaveScene::showFailure (const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Save failed", message);
}
