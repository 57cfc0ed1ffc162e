/*
 * Sets the colours and the focus rule on the given box itself, so they override its
 * look-and-feel's colours for that box alone.
 */
#include "ComboBoxStyle.h"

void styleComboBox (juce::ComboBox& box)
{
    box.setWantsKeyboardFocus (false);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xFF000000));
    box.setColour (juce::ComboBox::textColourId, juce::Colour (0xFFFFFFFF));
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF000000));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xFFFFFFFF));
    box.setColour (juce::ComboBox::buttonColourId, juce::Colour (0xFF000000));
}
