/*
 * Asks for a name and stores the current mastering parameters as a preset under it. The name field
 * opens by itself shortly after the dialog; finishing the edit calls savePreset, which adds the
 * preset, leaves a request for the main scene to refresh its list, and closes the window. The main
 * scene acts on that request at its next timer tick.
 */
#include "InputDialogComponent.h"

#include "shared/Diagnostics.h"
#include "engine/parameters/PresetParameters.h"
#include "persistence/PresetStore.h"
#include "ui/main/MainScene.h"

InputDialogComponent::InputDialogComponent()
{
    // One click starts editing, and the last argument makes a loss of focus discard the text.
    // Without it, clicking CANCEL would end the edit as a change and save the preset.
    nameLabel.setEditable (true, false, true);
    nameLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xFFEEEEEE));
    nameLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xFFFFFFFF));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xFF000000));
    nameLabel.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xFF000000));
    nameLabel.setColour (juce::Label::outlineColourId, juce::Colour (0xFFFFFFFF));
    nameLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xFFFFFFFF));
    nameLabel.addListener (this);

    cancelButton.setText ("CANCEL");
    cancelButton.normal.fill = juce::Colour (0xFF444444);
    cancelButton.borderThickness = 0.0f;
    cancelButton.isActive = false;
    cancelButton.listener = this;
    cancelButton.updateColours();

    addAndMakeVisible (nameLabel);
    addAndMakeVisible (cancelButton);
    addKeyListener (this);
    // Runs once: timerCallback stops the timer after opening the editor.
    startTimer (20);
}

InputDialogComponent::~InputDialogComponent()
{
    removeKeyListener (this);
}

void InputDialogComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void InputDialogComponent::resized()
{
    nameLabel.setBounds (5, 5, getWidth() - 10, 24);
    cancelButton.setBounds ((nameLabel.getX() + nameLabel.getWidth()) / 2 - 40, nameLabel.getBottom() + 5, 80, 25);
}

void InputDialogComponent::timerCallback()
{
    // Opened a moment after the window, so that the field gets the focus.
    nameLabel.showEditor();
    stopTimer();
}

void InputDialogComponent::labelTextChanged (juce::Label* label)
{
    if (label == &nameLabel)
        savePreset (nameLabel.getText());
}

void InputDialogComponent::buttonClicked (VLButton* button)
{
    if (button != &cancelButton)
        return;
    writeDiagnosticLine ("cancel preset btn:");
    close();
}

bool InputDialogComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Return is just logged here; the saving comes from the label, through labelTextChanged.
    if (key.getKeyCode() == juce::KeyPress::returnKey && ! key.getModifiers().isAnyModifierKeyDown())
        writeDiagnosticLine ("enter pressed");
    // Reports every key that gets this far as used, so none is passed on to a parent.
    return true;
}

void InputDialogComponent::savePreset (const juce::String& name)
{
    if (name.isEmpty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "No preset name", "Please enter a valid preset name!");
        // Returns without closing, so the dialog stays for another try.
        return;
    }

    // The parameters are read at the moment of saving, not when the dialog opened.
    const auto change = addPreset (*processor, presetFromParameters (name, savedPresetVersion, readMasteringParameters()));
    if (! change.stored)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not saved", change.problem);
    else if (mainScene != nullptr)
    {
        // The index is set before the counter, so the request is complete when the timer sees it.
        mainScene->presetIndexToSelect = change.index;
        ++mainScene->presetRefreshPending;
    }
    // The dialog also closes when the preset couldn't be stored; the warning stays on screen by
    // itself.
    close();
}

void InputDialogComponent::close()
{
    // Ends the modal state of the window around this component; outside a DialogWindow nothing
    // happens.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}
