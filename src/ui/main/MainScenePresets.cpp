// Choosing, applying and erasing presets from the header.
#include "MainScene.h"

#include "engine/parameters/ControlValues.h"
#include "persistence/PresetStore.h"

// Combo box ids are the preset index plus one, because id 0 means no selection in JUCE. Presets
// with an empty name are left out but keep their number: if the second of three has no name, the
// box holds ids 1 and 3, so an id still leads to the right entry of processor->presets.
void MainScene::refreshPresetList (int index)
{
    // The choice the list makes for itself is no step of the history.
    presetChoiceIsAPersons = false;
    // Both changes are notified asynchronously, so comboBoxChanged runs after this method has
    // returned, when the list is complete again. JUCE merges the pending notifications into one,
    // which finds presetChoiceIsAPersons still false.
    presetBox.clear (juce::sendNotificationAsync);
    for (int i = 1; i <= processor->presetCount; ++i)
        if (const auto& name = processor->presets[(size_t) i - 1].name; name.isNotEmpty())
            presetBox.addItem (name, i);
    presetBox.setSelectedId (index + 1, juce::sendNotificationAsync);
}

void MainScene::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetBox)
        return;
    // Reads the flag and sets it back to true in one step, so that a refresh silences one
    // notification and the next choice counts as a person's again.
    const auto recorded = std::exchange (presetChoiceIsAPersons, true);
    if (recorded)
        beginControlsEdit();
    applyPreset (presetBox.getSelectedId());
    if (recorded)
        endControlsEdit();
}

// Takes a combo box id, counted from 1. It moves the controls, reads back what they hold, writes
// that to the parameters and keeps a copy in appliedParameters, against which markPresetIfEdited
// later compares.
void MainScene::applyPreset (int id)
{
    appliedPresetId = 0; // the controls move one by one: no mark meanwhile
    // Only the user's own presets can be erased: the button says so before a click.
    setButtonEnabled (erasePresetButton, id >= 1 && id <= processor->presetCount && ! processor->presets[(size_t) id - 1].isProtected);
    // Id 0 arrives when nothing is selected. Controls and parameters then stay as they are, and
    // appliedPresetId stays 0, so no preset is marked or erased.
    if (id < 1 || id > processor->presetCount)
        return;

    // The values the controls can hold: knob positions on their steps and
    // the ceiling on its 0.01 dB grid, as the command-line tool uses them.
    const auto values = controlParameters (processor->presets[(size_t) id - 1]);
    showOnControls (values);

    // The knobs and the ceiling are read back because markPresetIfEdited tests for exact equality:
    // a small difference between a preset's value and the one its control holds would mark an
    // untouched preset as edited. Values without such a control, such as true peak, come straight
    // from the preset.
    auto applied = values;
    for (auto* knob : { &optionsScene.monoBassKnob, &optionsScene.releaseKnob })
        applied[(size_t) knob->id] = knob->getValue();
    for (auto& group : knobs)
        applied[(size_t) group.knob.id] = group.knob.getValue();
    applied[MasteringParameter::ceiling] = (float) ceilingSlider.getValue();
    writeMasteringParameters (applied);
    appliedPresetId = id;
    appliedParameters = applied;

    // The chain runs at the device's rate, whatever the track's.
    processor->prepareRealtime (deviceSampleRate());
}

void MainScene::showOnControls (const ParameterSet& values)
{
    for (auto& group : knobs)
        group.knob.setNormalisedValue (values[(size_t) group.knob.id]);
    optionsScene.monoBassKnob.setNormalisedValue (values[MasteringParameter::lowCutStereo]);
    optionsScene.releaseKnob.setNormalisedValue (values[MasteringParameter::loudnessRelease]);
    // Set without a notification, so the slider's listeners don't take this for a move by the
    // user.
    ceilingSlider.setValue (values[MasteringParameter::ceiling], juce::dontSendNotification);
    // The switch is stored as a number like the other parameters; above 0.5 counts as on.
    truePeakButton.isActive = values[MasteringParameter::truePeak] > 0.5f;
    truePeakButton.updateColours();
    repaint();
}

// Shows the preset's name with a star while the parameters differ from those applied, and the
// plain name again once they are turned back. Neither change sends a notification; otherwise
// comboBoxChanged would apply the preset again and undo the edit.
void MainScene::markPresetIfEdited()
{
    if (appliedPresetId < 1 || appliedPresetId > processor->presetCount)
        return;
    if (readMasteringParameters() == appliedParameters)
        presetBox.setSelectedId (appliedPresetId, juce::dontSendNotification);
    else
        presetBox.setText (processor->presets[(size_t) appliedPresetId - 1].name + " *", juce::dontSendNotification);
}

// Goes by appliedPresetId and not by the box's selection, since the box has no selected item while
// it shows a starred name.
void MainScene::askToErasePreset()
{
    const auto index = appliedPresetId - 1;
    if (index < 0 || index >= processor->presetCount)
        return;

    const auto& preset = processor->presets[(size_t) index];
    if (preset.isProtected)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Erase preset",
                                                "This preset is part of the program and cannot be deleted. Only user defined presets can be deleted!\n\nPreset: "
                                                    + preset.name);
        return;
    }

    // The box is asynchronous: this method returns at once and the callback runs on the answer,
    // where 1 means OK. Index and name are captured by value because the preset may be gone by
    // then.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, "Delete Preset",
                                        "Are you sure you want to delete the preset: " + preset.name, {}, {}, this,
                                        juce::ModalCallbackFunction::create ([safeThis = juce::Component::SafePointer<MainScene> (this), index, name = preset.name] (int result)
                                                                             {
                                                                                 // The list may have changed while the box was open.
                                                                                 if (result != 1 || safeThis == nullptr || index >= safeThis->processor->presetCount
                                                                                     || safeThis->processor->presets[(size_t) index].name != name)
                                                                                     return;
                                                                                 const auto change = erasePreset (*safeThis->processor, index);
                                                                                 if (! change.stored)
                                                                                     juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Preset not erased", change.problem);
                                                                                 // Selects the first preset, whether or not the
                                                                                 // erasing succeeded. The notification that follows
                                                                                 // applies it through comboBoxChanged without a step
                                                                                 // in the history.
                                                                                 safeThis->refreshPresetList (0);
                                                                             }));
}
