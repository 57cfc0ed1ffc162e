/*
 * Builds, wires and lays out the main screen, and binds its worker thread to its own lifetime. The
 * constructor shares the processor with the overlays and installs the callbacks through which the
 * save and options screens act on this one, then starts the 50 ms timer. Loads and jobs go through
 * startWorker one after another, and the destructor detaches, cancels and joins before any member
 * goes. The areas that paint draws are worked out in resized, so a change of layout belongs there.
 */
#include "MainScene.h"

#include "ui/widgets/MainSceneColours.h"
#include "ui/widgets/TruePeakButton.h"
#include "ui/overlays/Artwork.h"
#include "ui/waveform/LoudnessFigures.h"
#include "ui/widgets/ComboBoxStyle.h"

namespace
{
// The main screen's buttons have no border.
void setUpButton (VLButton& button, const char* text, VLButtonListener* listener)
{
    button.borderThickness = 0.0f;
    button.setUp (text, listener);
}

// A fontHeight of 0 keeps the label's own font, as the CEILING label does.
void setUpLabel (juce::Label& label, const char* text, float fontHeight)
{
    label.setText (text, juce::dontSendNotification);
    label.setEditable (false);
    if (fontHeight > 0.0f)
        label.setFont (fontHeight);
}
}

MainScene::MainScene (std::shared_ptr<ProcessorTypeI> processorToUse)
    : processor (std::move (processorToUse))
{
    saveScene.processor = processor;
    saveScene.onSaved = [this] (const juce::File& written, const std::optional<TrackAnalysis>& decoded)
    {
        // Set before a postponed quit is run, so that the master already counts as saved by then.
        masterSaved = true;
        // The exchange empties quitAfterSave, so the quit runs once. It is posted instead of
        // called because this callback runs inside the save screen's timer, which must return
        // before quitting can take the screen down.
        if (quitAfterSave)
            juce::MessageManager::callAsync ([quit = std::exchange (quitAfterSave, nullptr)] { quit(); });
        // Stored before showSaved, which receives just the figures and needs the file for its
        // message.
        savedFile = written;
        // A lossy file was decoded once by the save; another file is measured now.
        showSaved (decoded ? loudnessFiguresText (*decoded) : juce::String());
        if (! decoded)
            savedMeasurer.measure (written);
    };
    processingScene.processor = processor;
    buildControls();

    addAndMakeVisible (master);
    addAndMakeVisible (dropInstruction);
    addChildComponent (processInstruction);

    icon = std::make_unique<VelmoraIcon>();
    addAndMakeVisible (*icon);

    // Overlays are added hidden, and after the controls so that they cover them when shown.
    addChildComponent (processingScene);
    optionsScene.showMessage = [this] (const juce::String& text, int corner) { feedback.showMessage (text, corner); };
    optionsScene.onParameterChanged = [this]
    {
        processor->updateRealtimeParameters();
        markPresetIfEdited();
    };
    optionsScene.onEditStarted = [this] { beginControlsEdit(); };
    optionsScene.onEditEnded = [this] { endControlsEdit(); };
    optionsScene.onRenderEngineChanged = [this] (bool gpu) { realTimeDisplay->spectrum.useGpu (gpu); };
    // Heard at once in realtime mode: the chain is prepared anew at its rate.
    optionsScene.onMasteringOptionsChanged = [this]
    {
        applyMasteringOptions();
        // Mode 1 is realtime. The options are applied first so that the chain is prepared with the
        // new ones; in the other mode nothing needs preparing now.
        if (processor->mode.load() == 1)
            processor->prepareRealtime (deviceSampleRate());
    };
    setUpReference();
    addChildComponent (optionsScene);
    addChildComponent (saveScene);
    setUpAlbum();

    updateWaveformAlphas();
    addKeyListener (this);

    // Added last so that messages appear above the overlays too. It spans the whole screen, so it
    // must let clicks through or nothing beneath it could be pressed.
    addAndMakeVisible (feedback);
    feedback.setInterceptsMouseClicks (false, false);
    startTimer (50);
}

MainScene::~MainScene()
{
    // A loader still running must not call back into a screen that is gone.
    processor->setListener (nullptr);
    removeKeyListener (this);
    // Cancelled before the join, so that quitting need not sit through a whole job. The join
    // itself is required: destroying a std::thread that is still joinable ends the program.
    processor->cancel();
    if (worker.joinable())
        worker.join();
}

void MainScene::startWorker (std::function<void()> work)
{
    // The previous worker has announced its end, or nothing could be claimed.
    if (worker.joinable())
        worker.join();
    // Assigning over a thread that is still joinable would end the program as well, hence the join
    // above even for work long finished.
    worker = std::thread (std::move (work));
}

void MainScene::buildControls()
{
    // The index serves as knob id and as row of the parameter table, so the order of the table is
    // the order on screen.
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        auto& group = knobs[i];
        const auto& spec = parameterSpec ((int) i);
        addAndMakeVisible (group.label);
        group.label.title = spec.title;
        // The label keeps a pointer to the table's own list, which must therefore outlive it.
        group.label.choices = &spec.labels;
        addAndMakeVisible (group.knob);
        group.knob.id = (int) i;
        group.knob.setRange (0.0f, 1.0f, (float) spec.step);
        group.knob.setValue (spec.initial);
        // Attached after the starting value is set, so that no knobValueChanged arrives while the
        // screen is half built.
        group.knob.setListener (this);
        group.label.attachToKnob (group.knob);
    }

    addAndMakeVisible (modeToggle);
    setUpLabel (processModeLabel, "PROCESS", 11.0f);
    addAndMakeVisible (processModeLabel);
    setUpLabel (realtimeModeLabel, "REALTIME", 11.0f);
    addAndMakeVisible (realtimeModeLabel);

    browseButton.setType (3);
    addAndMakeVisible (browseButton);
    optionsButton.setType (2);
    addAndMakeVisible (optionsButton);

    addAndMakeVisible (processButton);
    setUpButton (processButton, "PROCESS", this);
    processButton.normal.fill = MainSceneColours::accentGreen;
    // Nothing is loaded yet, so there is nothing to process; updateColours then brings the look in
    // line with the new fill and the disabled state.
    processButton.setEnabled (false);
    processButton.updateColours();

    addAndMakeVisible (saveButton);
    setUpButton (saveButton, "SAVE", this);
    saveButton.normal.fill = MainSceneColours::saveFill;
    saveButton.setEnabled (false);
    saveButton.updateColours();

    addAndMakeVisible (player);
    player.processor = processor;
    player.onSourceChanged = [this] { updateWaveformAlphas(); };
    player.showMessage = [this] (const juce::String& text, int corner) { feedback.showMessage (text, corner); };
    player.onLevelMatchChanged = [this]
    {
        compareLevels();
        updateReferenceGain();
    };

    for (auto* view : { &sourceView, &processedView })
    {
        addAndMakeVisible (*view);
        view->onDrag = [this] (const juce::MouseEvent& event) { waveformDragged (event); };
        view->selection.onRemoveRequested = [this] { removeSelection(); };
    }

    addChildComponent (*realTimeDisplay);
    realTimeDisplay->setListener (this);

    addAndMakeVisible (presetBox);
    styleComboBox (presetBox);
    presetBox.addListener (this);

    addAndMakeVisible (albumButton);
    setUpButton (albumButton, "ALBUM", this);

    for (auto* button : { &savePresetButton, &erasePresetButton })
    {
        addAndMakeVisible (*button);
        setUpButton (*button, button == &savePresetButton ? "SAVE" : "ERASE", this);
        button->updateColours();
    }

    addAndMakeVisible (ceilingSlider);
    ceilingSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    ceilingSlider.setRange (-6.0, 0.0, 0.01);
    ceilingSlider.setTextValueSuffix (" db");
    // Needs the range set above, from which the skew is computed. It puts -1.5 dB at the middle of
    // the travel, so the upper half covers the last 1.5 dB finely and the lower half the 4.5 dB
    // beneath.
    ceilingSlider.setSkewFactorFromMidPoint (-1.5);
    ceilingSlider.addListener (this);
    // A click on a JUCE slider would otherwise take the keyboard focus from whatever holds it.
    ceilingSlider.setMouseClickGrabsKeyboardFocus (false);

    addAndMakeVisible (truePeakButton);
    setUpTruePeakButton (truePeakButton, this);

    setUpLabel (ceilingLabel, "CEILING", 0.0f);
    addAndMakeVisible (ceilingLabel);
    setUpLabel (sampleRateLabel, "PROCESSOR SAMPLE RATE", 11.0f);
    addAndMakeVisible (sampleRateLabel);

    addAndMakeVisible (sampleRateBox);
    styleComboBox (sampleRateBox);
    // Ids do not follow the list's order: this first entry has id 5 and the rates have 1 to 4.
    // Code must go by id, not by position.
    sampleRateBox.addItem ("Same as source", 5);
    sampleRateBox.addItem ("44.1 khz", 1);
    sampleRateBox.addItem ("48.0 khz", 2);
    sampleRateBox.addItem ("88.2 khz", 3);
    sampleRateBox.addItem ("96.0 khz", 4);
    sampleRateBox.setSelectedId (5, juce::sendNotificationAsync);

    addAndMakeVisible (logoHolder);
    logoHolder.setSize (80, 80);
    logo = Artwork::headerLogo();
    // Without the artwork the holder simply stays empty.
    if (logo != nullptr)
    {
        logo->setTransform (juce::AffineTransform::scale (0.15f, 0.15f));
        logoHolder.addAndMakeVisible (*logo);
    }
}

void MainScene::paint (juce::Graphics& g)
{
    paintScreenGround (g, headerArea, logoBackArea, { waveformArea, knobArea, bottomArea });
}

void MainScene::resized()
{
    auto bounds = getLocalBounds();
    headerArea = bounds.removeFromTop (56);
    logoBackArea = headerArea.withSizeKeepingCentre (64, 56);
    logoHolder.setTopLeftPosition (headerArea.getWidth() / 2 - 30, -2);

    // At 1040 by 540 this leaves 1020 by 464. The three bands and their gaps, 246 + 10 + 155 + 10
    // + 43, use up the 464 exactly, so making one taller means taking it from another.
    auto body = bounds.reduced (10);
    consoleArea = body.removeFromRight (140);
    master.setBounds (consoleArea);
    body.removeFromRight (10);
    waveformArea = body.removeFromTop (246);
    body.removeFromTop (10);
    knobArea = body.removeFromTop (155);
    body.removeFromTop (10);
    bottomArea = body.removeFromTop (43);

    auto views = waveformArea.withTrimmedLeft (2).withTrimmedRight (2).withTrimmedTop (2);
    sourceView.setBounds (views.removeFromTop (120));
    views.removeFromTop (2);
    processedView.setBounds (views.removeFromTop (120));
    // The instructions and the realtime display share the bounds of the waveform views; which of
    // them is visible decides what is seen there.
    dropInstruction.setBounds (sourceView.getBounds());
    processInstruction.setBounds (processedView.getBounds());
    realTimeDisplay->setBounds (processedView.getBounds());
    icon->setBounds (sourceView.getX() + sourceView.getWidth() / 2 - 70, sourceView.getY() + 78, 140, 140);

    // With a knob area 870 wide the spacing is about 102.96, which puts the first knob at x 64 and
    // the eighth at 784, counted from the screen's edge.
    const auto spacing = (float) (knobArea.getWidth() / 8.45);
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        knobs[k].knob.setTopLeftPosition ((int) (64.0f + (float) k * spacing), knobArea.getY() + 50);
        // Called by hand once the knob is in place, because moving the knob does not resize its
        // label.
        knobs[k].label.resized();
    }

    auto header = headerArea.reduced (10, 0);
    // The header is used up from both ends: row from the left, header from the right, neither
    // aware of the other. At 1040 wide, ERASE ends at x 479 before the logo's 488, and ALBUM ends
    // at 610 just short of the mode label's 613, so there is hardly room to widen anything.
    auto row = header.withY (15).withHeight (26);
    // MATCH sits beneath A and B, in the header below the row.
    player.setBounds (row.removeFromLeft (145).withHeight (headerArea.getBottom() - row.getY()));
    presetBox.setBounds (row.removeFromLeft (244));
    row.removeFromLeft (5);
    savePresetButton.setBounds (row.removeFromLeft (35));
    row.removeFromLeft (5);
    erasePresetButton.setBounds (row.removeFromLeft (35));
    // In the gap right of the logo, clear of the mode switch.
    albumButton.setBounds (logoBackArea.getRight() + 10, row.getY(), 48, row.getHeight());

    browseButton.setBounds (header.removeFromRight (56));
    optionsButton.setBounds (header.removeFromRight (56));
    header.removeFromRight (20);
    processButton.setBounds (header.removeFromRight (60).withY (15).withHeight (26));
    header.removeFromRight (5);
    saveButton.setBounds (header.removeFromRight (60).withY (15).withHeight (26));
    header.removeFromRight (20);
    realtimeModeLabel.setBounds (header.removeFromRight (54));
    realtimeModeLabel.setJustificationType (juce::Justification::centredLeft);
    modeToggle.setBounds (header.removeFromRight (32).withY (19).withHeight (headerArea.getHeight() - 38));
    processModeLabel.setBounds (header.removeFromRight (54));
    processModeLabel.setJustificationType (juce::Justification::centredRight);

    auto strip = bottomArea.reduced (10, 0);
    const auto spare = strip.getHeight() - 26;
    // The divisor is negative and the inset is negated again when used. With the strip 43 high,
    // spare is 17 and the inset -11, so the button is trimmed by 11 at top and bottom to a height
    // of 21.
    const auto truePeakInset = (int) (spare / -1.5);
    truePeakButton.setBounds (strip.removeFromRight (64).withTrimmedTop (-truePeakInset).withTrimmedBottom (-truePeakInset));
    strip.removeFromRight (5);
    ceilingSlider.setBounds (strip.removeFromRight (280).reduced (0, spare / 2));
    strip.removeFromRight (5);
    ceilingLabel.setBounds (strip.removeFromRight (54));
    sampleRateLabel.setBounds (strip.removeFromLeft (84));
    // The same with a smaller share: 17 gives -9, which leaves the box 25 high.
    const auto boxInset = (int) (spare / -1.8);
    sampleRateBox.setBounds (strip.removeFromLeft (180).withTrimmedTop (-boxInset).withTrimmedBottom (-boxInset));

    // An overlay left out of this list would keep an empty area and never be seen, even when made
    // visible.
    for (auto* overlay : std::initializer_list<juce::Component*> { &processingScene, &optionsScene, &saveScene, &albumScene, &feedback })
        overlay->setBounds (getLocalBounds());
    // Messages show over the waveforms, below their names, never over a control.
    feedback.messageArea = waveformArea.withTrimmedTop (22).withTrimmedBottom (2).reduced (-12, 0);
}
