/*
 * Draws the switch from isOn and reports presses with its id; it does not flip isOn, so a press
 * changes nothing on screen until the owner answers.
 */
#include "NToggle.h"

namespace Components
{
NToggle::NToggle (NComponent* listenerToUse) : NComponent (listenerToUse) {}

void NToggle::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // The knob needs room to slide, so a square, upright or empty area stays unpainted.
    if (! (width > height))
        return;

    g.setColour (juce::Colour (isEnabled() ? 0xFFFFFFFF : 0xFF646464));
    g.drawRoundedRectangle (0.0f, 0.0f, width, height, (float) (getHeight() / 2), 1.0f);

    // Leaves a 2 pixel gap: at 40 × 20 the knob is 16 wide, its left edge at 22 when on and 2 when
    // off.
    const auto diameter = height - 4.0f;
    g.fillEllipse (isOn ? width - diameter - 2.0f : 2.0f, 2.0f, diameter, diameter);
}

void NToggle::resized()
{
    repaint();
}

void NToggle::enablementChanged()
{
    repaint();
}

void NToggle::mouseDown (const juce::MouseEvent&)
{
    if (isEnabled() && listener != nullptr)
        listener->handleComponentEvent (this, id, nullptr);
}

void NToggle::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void NToggle::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}
}
