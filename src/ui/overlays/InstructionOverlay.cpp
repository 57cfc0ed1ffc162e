/*
 * Draws one centred line of text over the view beneath and lets clicks on it, or on its children,
 * pass through.
 */
#include "InstructionOverlay.h"

InstructionOverlay::InstructionOverlay (juce::String textToShow)
    : text (std::move (textToShow))
{
    setInterceptsMouseClicks (false, false);
}

void InstructionOverlay::paint (juce::Graphics& g)
{
    g.setColour (textColour);
    g.setFont (14.0f);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

void InstructionOverlay::resized()
{
    repaint();
}
