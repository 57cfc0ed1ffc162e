/*
 * Shows one row of a list and lets the user pick a preset for it. show() stores the row's values,
 * refills the combo box and asks for a repaint; paint() then draws around the box, which resized()
 * places by the same widths. A choice or a mouse press goes out through a callback with the row
 * last given to show().
 */
#include "AlbumTrackRow.h"

#include "ui/widgets/ComboBoxStyle.h"
#include "ui/widgets/MainSceneColours.h"

namespace
{
constexpr int numberWidth = 28, nameWidth = 170, presetWidth = 150;
}

AlbumTrackRow::AlbumTrackRow()
{
    styleComboBox (presetBox);
    addAndMakeVisible (presetBox);
    presetBox.onChange = [this]
    {
        // Id 0 means nothing is selected, so it is not reported.
        if (onPresetChosen != nullptr && presetBox.getSelectedId() > 0)
            onPresetChosen (row, presetBox.getSelectedId() == 1 ? juce::String() : presetBox.getText());
    };
}

void AlbumTrackRow::show (int rowToShow, bool isSelected, const juce::String& name, const juce::StringArray& presetNames,
                          const juce::String& chosen, const juce::String& statusText)
{
    row = rowToShow;
    selected = isSelected;
    fileName = name;
    status = statusText;
    presetBox.clear (juce::dontSendNotification);
    presetBox.addItem (knobsChoice, 1);
    presetBox.addItemList (presetNames, 2);
    const auto index = presetNames.indexOf (chosen);
    // A preset since erased shows by name, so the list still says what it asks for.
    if (chosen.isNotEmpty() && index < 0)
        presetBox.addItem (chosen + " (missing)", presetNames.size() + 2);
    // Presets start at id 2: with two presets, the second has index 1 and id 3, and a missing one
    // gets id 4. Without a notification, refilling the box does not come back as a choice through
    // onPresetChosen.
    presetBox.setSelectedId (chosen.isEmpty() ? 1 : (index >= 0 ? index + 2 : presetNames.size() + 2), juce::dontSendNotification);
    repaint();
}

void AlbumTrackRow::paint (juce::Graphics& g)
{
    g.fillAll (selected ? MainSceneColours::panel.brighter (0.25f) : MainSceneColours::panel);
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    auto area = getLocalBounds().reduced (6, 0);
    g.drawText (juce::String (row + 1).paddedLeft ('0', 2), area.removeFromLeft (numberWidth), juce::Justification::centredLeft);
    g.drawText (fileName, area.removeFromLeft (nameWidth), juce::Justification::centredLeft, true);
    area.removeFromLeft (presetWidth + 10);
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.setFont (12.0f);
    g.drawText (status, area, juce::Justification::centredLeft, true);
}

void AlbumTrackRow::resized()
{
    presetBox.setBounds (6 + numberWidth + nameWidth, 3, presetWidth, getHeight() - 6);
}

void AlbumTrackRow::mouseDown (const juce::MouseEvent&)
{
    if (onClicked != nullptr)
        onClicked (row);
}
