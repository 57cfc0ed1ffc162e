/*
 * Builds and lays out the settings page and carries each change to the shared settings and to the
 * owner. The show functions put values into the controls without sending notifications, so
 * restoring a setting does not come back as a user's change. Changes by the user arrive through
 * the knob, box, button and toggle handlers, which write the setting first and call the owner's
 * reactions afterwards, so a reaction finds the new value in place. The owner may leave its
 * reactions unset, and each is tested before it is called. The device selector exists only once
 * setAudioEngine has run.
 */
#include "OptionsScene.h"

#include "Artwork.h"
#include "engine/parameters/MasteringParameters.h"
#include "engine/parameters/ParameterText.h"
#include "persistence/AppData.h"
#include "shared/ParameterTable.h"
#include "ui/widgets/ComboBoxStyle.h"
#include "ui/widgets/NumberText.h"

namespace
{
// Ties a knob to one mastering parameter. The knob works on the normalised range 0 to 1, and its
// id is the parameter's index, which knobValueChanged later uses to address masteringParameters.
// The label keeps a pointer to the spec's choices, not a copy, so those must outlive the label.
void setUpKnob (VLKnob& knob, VLKnobLabel& label, int parameter, VLKnobListener* listener)
{
    const auto& spec = parameterSpec (parameter);
    knob.id = parameter;
    knob.setRange (0.0f, 1.0f, (float) spec.step);
    // The starting value goes in before the listener is attached, so setting up the page cannot be
    // taken for an edit.
    knob.setValue (spec.initial);
    knob.setListener (listener);
    label.title = spec.title;
    label.choices = &spec.labels;
}

// Sets a label's text and look in one call. A fontHeight of 0 leaves the label's default font
// alone, as the help texts do, and `pale` chooses the blue-grey text colour over the default one.
void setUpText (juce::Label& label, const char* text, float fontHeight, juce::Justification justification, bool pale)
{
    label.setText (text, juce::dontSendNotification);
    if (fontHeight > 0.0f)
        label.setFont (fontHeight);
    label.setJustificationType (justification);
    if (pale)
        label.setColour (juce::Label::textColourId, juce::Colour (0xFFBBCCDD));
}
}

namespace
{
// Box item ids: Off, or 100 + the loudness's magnitude (-14 LUFS is 114).
constexpr int offId = 1;
// The range offered, -30 to -5, gives ids 130 down to 105, which stay clear of offId and of 0, the
// id a ComboBox keeps for no selection. The mapping is its own inverse: 100 - 114 is -14 again,
// which comboBoxChanged relies on.
int idOf (int lufs) { return 100 - lufs; }

// Lists Off and the common targets first, then the other whole values below a separator.
void fillTargetLoudnessBox (juce::ComboBox& box)
{
    box.addItem ("Off", offId);
    const std::pair<int, const char*> common[] = { { -23, " (broadcast)" }, { -16, "" }, { -14, " (streaming)" }, { -11, "" }, { -9, "" } };
    for (const auto& [lufs, use] : common)
        box.addItem (juce::String (lufs) + " LUFS" + use, idOf (lufs));
    box.addSeparator();
    // Item ids must be unique within a box, so a value already listed above is skipped: -14 finds
    // id 114 present and is left out. Of the 26 values from -30 to -5, 21 are added here.
    for (int lufs = -30; lufs <= -5; ++lufs)
        if (box.indexOfItemId (idOf (lufs)) < 0)
            box.addItem (juce::String (lufs) + " LUFS", idOf (lufs));
}
}

// Sets up each control's text, choices and starting state before making the children visible. The
// boxes get this page as their listener only after they are filled.
OptionsScene::OptionsScene (NComponent* listenerToUse) : NComponent (listenerToUse)
{
    setOpaque (true);
    setUpKnob (monoBassKnob, monoBassLabel, optionKnobParameters[0], this);
    setUpKnob (releaseKnob, releaseLabel, optionKnobParameters[1], this);
    setUpText (monoBassHelp, "Stereo roll off frequency to center bass. Will drop 24db of stereo image every octave below this frequency!",
               0.0f, juce::Justification::topLeft, true);
    setUpText (releaseHelp, "Loudness release time in ms. Longer release times will produce a smoother sound but will be quiter overall!",
               0.0f, juce::Justification::topLeft, true);
    setUpText (renderEngineLabel, "FFT Display Render Engine", 13.0f, juce::Justification::centredLeft, true);
    setUpText (gpuLabel, "GPU", 11.0f, juce::Justification::centredRight, false);
    setUpText (softwareLabel, "SOFTWARE", 11.0f, juce::Justification::centredLeft, false);
    setUpText (targetLoudnessLabel, "TARGET LOUDNESS", 13.0f, juce::Justification::centredLeft, true);
    setUpText (targetLoudnessHelp, "PROCESS brings the master to this integrated loudness, the ceiling kept.", 0.0f,
               juce::Justification::topLeft, true);
    setUpText (referenceLabel, "REFERENCE", 13.0f, juce::Justification::centredLeft, true);
    setUpText (referenceName, "None: PROCESS masters with the chain alone.", 0.0f, juce::Justification::centredLeft, true);
    setUpText (matchReferenceLabel, "", 11.0f, juce::Justification::centredLeft, false);
    showMatchRule();
    chooseReferenceButton.setUp ("CHOOSE", this);
    clearReferenceButton.setUp ("CLEAR", this);
    // Passing the label's own text back keeps the wording and sets only the disabled state of
    // CLEAR and MATCH REFERENCE, since there is no usable reference yet.
    showReference (referenceName.getText(), false);
    fillTargetLoudnessBox (targetLoudnessBox);
    styleComboBox (targetLoudnessBox);
    // Off is selected silently and before the listener is added, so building the page does not
    // overwrite the stored target.
    targetLoudnessBox.setSelectedId (offId, juce::dontSendNotification);
    targetLoudnessBox.addListener (this);
    setUpText (oversamplingLabel, "OVERSAMPLING", 13.0f, juce::Justification::centredLeft, true);
    setUpText (truePeakModeLabel, "TRUE PEAK MODE", 13.0f, juce::Justification::centredLeft, true);
    // The ids are the oversampling factors themselves, with 1 for Off, so comboBoxChanged can
    // store the selected id as the factor without a lookup.
    oversamplingBox.addItem ("Off", 1);
    oversamplingBox.addItem ("2x", 2);
    oversamplingBox.addItem ("4x", 4);
    truePeakModeBox.addItem ("Turn master down", 1);
    truePeakModeBox.addItem ("Limit peaks", 2);
    for (auto* box : { &oversamplingBox, &truePeakModeBox })
    {
        styleComboBox (*box);
        box->addListener (this);
    }
    // Factor 1 and no peak limiting select Off and Turn master down until the stored settings are
    // shown.
    showCleanMastering (1, false);

    logoHolder.setBounds (15, 15, 80, 80);
    logo = Artwork::velmoraMark();
    // The artwork may be absent; the holder then stays empty and the rest of the page is
    // unaffected.
    if (logo != nullptr)
    {
        logo->setTransform (juce::AffineTransform::scale (0.15f, 0.15f));
        logoHolder.addAndMakeVisible (*logo);
    }
    closeButton.listener = this;
    websiteLink.setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xFFDDEEFF));
    // The width of 0 is only a placeholder: changeWidthToFitText sets it from the link's text and
    // keeps the height of 24.
    websiteLink.setBounds (630, 360, 0, 24);
    websiteLink.changeWidthToFitText();

    for (auto* child : std::initializer_list<juce::Component*> { &releaseLabel, &releaseKnob, &monoBassLabel, &monoBassKnob, &monoBassHelp,
                                                                 &releaseHelp, &renderEngineLabel, &gpuLabel, &renderEngineToggle,
                                                                 &softwareLabel, &logoHolder, &websiteLink, &closeButton,
                                                                 &targetLoudnessLabel, &targetLoudnessBox, &targetLoudnessHelp,
                                                                 &referenceLabel, &chooseReferenceButton, &clearReferenceButton,
                                                                 &referenceName, &matchReferenceToggle, &matchReferenceLabel,
                                                                 &oversamplingLabel, &oversamplingBox, &truePeakModeLabel, &truePeakModeBox })
        addAndMakeVisible (*child);
    monoBassLabel.attachToKnob (monoBassKnob);
    releaseLabel.attachToKnob (releaseKnob);
}

// The engine must not be null, because its device manager is used at once. The manager is held by
// reference in the selector, so audioEngine keeps the engine alive for as long as the selector is
// shown.
void OptionsScene::setAudioEngine (std::shared_ptr<AudioEngine> engine)
{
    // The old selector unregisters from the old engine's device manager as
    // it goes, so it must go while that engine still exists.
    deviceSelector.reset();
    audioEngine = std::move (engine);
    // The selector offers no inputs, up to 256 output channels and no MIDI input or output
    // choices, lists channels as stereo pairs and keeps the advanced options in view.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (audioEngine->deviceManager, 0, 0, 0, 256, false, false, true, false);
    deviceSelector->setColour (juce::Label::textColourId, juce::Colour (0xFFFFFFFF));
    addAndMakeVisible (*deviceSelector);
    // A new selector has no bounds of its own; resized() gives it the right half of the page
    // without waiting for the window to change size.
    resized();
}

// The switch is on for software rendering. Any text other than "software" shows it off, at GPU.
void OptionsScene::showRenderEngine (const juce::String& engine)
{
    renderEngineToggle.isOn = engine == "software";
    renderEngineToggle.repaint();
}

// Rounds to a whole LUFS because the box holds only whole values: -13.6 becomes -14 and selects id
// 114. No value selects Off. The rule text asks targetLoudnessLufs() and does not use `lufs`, so
// the stored target must be up to date before this call.
void OptionsScene::showTargetLoudness (std::optional<double> lufs)
{
    targetLoudnessBox.setSelectedId (lufs ? idOf ((int) std::lround (*lufs)) : offId, juce::dontSendNotification);
    showMatchRule();
}

// The factor doubles as the item id, so it has to be 1, 2 or 4 to match an entry in the box.
void OptionsScene::showCleanMastering (int oversamplingFactor, bool limitsTruePeaks)
{
    oversamplingBox.setSelectedId (oversamplingFactor, juce::dontSendNotification);
    truePeakModeBox.setSelectedId (limitsTruePeaks ? 2 : 1, juce::dontSendNotification);
}

void OptionsScene::showMatchRule()
{
    // As the command line has it: a target wins, the reference gives the rest.
    const auto target = targetLoudnessLufs();
    matchReferenceLabel.setText (target ? "MATCH REFERENCE: PROCESS takes on its tone and width, at the target's " + juce::String (*target, 0)
                                              + " LUFS"
                                        : juce::String ("MATCH REFERENCE: PROCESS takes on its tone, width and loudness"),
                                 juce::dontSendNotification);
}

// Changes only what is shown and never writes matchReference. matchesReference() reads the switch,
// so it answers false while no reference is usable, even if the stored setting is on.
void OptionsScene::showReference (const juce::String& text, bool usable)
{
    referenceName.setText (text, juce::dontSendNotification);
    clearReferenceButton.setEnabled (usable);
    matchReferenceToggle.setEnabled (usable);
    // The setting stays while a reference is measured or missing; the switch shows it once one can be matched.
    matchReferenceToggle.isOn = usable && matchReference;
    matchReferenceToggle.repaint();
}

// Any button other than CHOOSE is taken as CLEAR, so a third button using this listener would need
// a case of its own. Clicks on a disabled button are ignored.
void OptionsScene::buttonClicked (VLButton* button)
{
    const auto& reaction = button == &chooseReferenceButton ? onChooseReference : onClearReference;
    if (button->isEnabled() && reaction)
        reaction();
}

void OptionsScene::comboBoxChanged (juce::ComboBox* box)
{
    // Both settings are read again whichever box changed; the untouched box still holds its own
    // choice, so storing it again alters nothing. The setting is written before
    // onMasteringOptionsChanged so that the reaction works with the new values.
    if (box == &oversamplingBox || box == &truePeakModeBox)
    {
        dynamicsOversampling = oversamplingBox.getSelectedId();
        truePeakLimits = truePeakModeBox.getSelectedId() == 2;
        settingHasChanged();
        if (onMasteringOptionsChanged)
            onMasteringOptionsChanged();
        if (showMessage)
            showMessage (box == &oversamplingBox ? "Oversampling: " + oversamplingBox.getText()
                                                 : "True peak: " + truePeakModeBox.getText().toLowerCase(),
                         0);
        return;
    }
    if (box != &targetLoudnessBox)
        return;
    const auto id = targetLoudnessBox.getSelectedId();
    // The target is stored as text, either "off" or the number: id 114 gives "-14".
    targetLoudness = id == offId ? juce::String ("off") : juce::String (100 - id);
    settingHasChanged();
    // Comes after the target is stored, so the MATCH REFERENCE line is worded for the new choice.
    showMatchRule();
    if (showMessage)
        showMessage (id == offId ? juce::String ("Target: off") : "Target: " + targetLoudness + " LUFS", 0);
}

void OptionsScene::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

// The left column has fixed positions, while the device selector and the close button follow the
// page's size. On a page 1000 by 600 the selector gets x 500, y 95, width 460 and height 400. It
// is skipped until an engine has been set.
void OptionsScene::resized()
{
    releaseKnob.setTopLeftPosition (80, 90);
    releaseLabel.resized();
    releaseHelp.setBounds (170, 90, 220, 70);
    monoBassKnob.setTopLeftPosition (80, 210);
    monoBassLabel.resized();
    monoBassHelp.setBounds (170, 210, 220, 70);
    targetLoudnessLabel.setBounds (40, 300, 200, 16);
    targetLoudnessBox.setBounds (40, 322, 180, 24);
    targetLoudnessHelp.setBounds (235, 318, 260, 40);
    referenceLabel.setBounds (40, 440, 200, 16);
    chooseReferenceButton.setBounds (40, 462, 70, 22);
    clearReferenceButton.setBounds (116, 462, 60, 22);
    referenceName.setBounds (184, 458, 320, 30);
    matchReferenceToggle.setBounds (40, 496, 26, 16);
    matchReferenceLabel.setBounds (72, 496, 420, 16);
    if (deviceSelector != nullptr)
        deviceSelector->setBounds (getWidth() / 2, 95, getWidth() / 2 - 40, getHeight() - 200);
    renderEngineLabel.setBounds (40, 380, 200, 16);
    gpuLabel.setBounds (40, 406, 40, 16);
    renderEngineToggle.setBounds (80, 406, 26, 16);
    softwareLabel.setBounds (106, 406, 64, 16);
    oversamplingLabel.setBounds (215, 380, 100, 16);
    oversamplingBox.setBounds (215, 402, 90, 22);
    truePeakModeLabel.setBounds (325, 380, 170, 16);
    truePeakModeBox.setBounds (325, 402, 170, 22);
    closeButton.setBounds (getWidth() - 52, 20, 32, 32);
}

// Only asks: the page does not hide itself, the listener decides. A disabled page or one without a
// listener stays silent.
void OptionsScene::requestClose()
{
    if (isEnabled() && listener != nullptr)
        listener->handleComponentEvent (this, closeRequest, nullptr);
}

void OptionsScene::mouseDown (const juce::MouseEvent& event)
{
    // A press that began on a child, such as a knob or a box, must not close the page.
    if (event.eventComponent == this)
        requestClose();
}

void OptionsScene::closeButtonClicked (VLCloseButton*)
{
    requestClose();
}

// Stores the normalised value under the knob's id and converts it to display units only for the
// message. The store comes before onParameterChanged, so the retuned chain picks up the new
// position.
void OptionsScene::knobValueChanged (VLKnob* knob)
{
    masteringParameters[(size_t) knob->id] = knob->getValue();
    if (showMessage)
        showMessage (knob == &monoBassKnob ? "Frq: " + roundedNumber (parameterDisplayValue (knob->id, knob->getValue()), 0) + "hz"
                                           : "Gain: " + roundedNumber (parameterDisplayValue (knob->id, knob->getValue()), 0) + "ms",
                     0);
    if (onParameterChanged)
        onParameterChanged();
}

void OptionsScene::knobDragStarted (VLKnob*)
{
    if (onEditStarted)
        onEditStarted();
}

void OptionsScene::knobDragEnded (VLKnob*)
{
    if (onEditEnded)
        onEditEnded();
}

// Tells the two switches apart by source and ignores the event code. The handler flips the
// switch's position itself, so the new isOn is what gets stored and reported.
void OptionsScene::handleComponentEvent (NComponent* source, int, void*)
{
    if (source == &matchReferenceToggle)
    {
        matchReferenceToggle.isOn = ! matchReferenceToggle.isOn;
        matchReferenceToggle.repaint();
        matchReference = matchReferenceToggle.isOn;
        settingHasChanged();
        if (showMessage)
            showMessage (matchReferenceToggle.isOn ? "MATCH REF ON" : "MATCH REF OFF", 0);
        return;
    }
    if (source != &renderEngineToggle)
        return;
    renderEngineToggle.isOn = ! renderEngineToggle.isOn;
    renderEngineToggle.repaint();
    fftRenderEngine = renderEngineToggle.isOn ? "software" : "gpu";
    settingHasChanged();
    // The callback's argument means GPU while the switch's on position means software, hence the
    // negation: switching on passes false.
    if (onRenderEngineChanged)
        onRenderEngineChanged (! renderEngineToggle.isOn);
}
