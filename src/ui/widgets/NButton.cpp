/*
 * Reports presses to the listener and keeps the painted colours in step with the button's state.
 * The mouse handlers record the pointer and call updateColours, which picks the fill, border and
 * text; paint uses those stored results and does not look at the state itself.
 */
#include "NButton.h"

namespace Components
{
NButton::NButton (NComponent* listenerToUse) : NComponent (listenerToUse) {}

void NButton::triggerClick()
{
    if (listener != nullptr && isEnabled())
        listener->handleComponentEvent (this, 0, nullptr);
}

void NButton::updateColours()
{
    const auto current = currentButtonColours (isEnabled(), nullptr, isMouseOver, normal, mouseOver, disabled);
    fillColour = current.fill;
    borderColour = current.border;
    textColour = current.text;
    dirty.exchange (true);
    repaint();
}

juce::String NButton::getTooltip()
{
    return isEnabled() ? tooltip : disabledTooltip;
}

void NButton::paint (juce::Graphics& g)
{
    if (borderThickness > 0.0f)
    {
        g.setColour (borderColour);
        // The frame is 2 pixels thick and goes down first; at the default border of 1.5 the face
        // then covers its inner half pixel.
        g.drawRect (0, 0, getWidth(), getHeight(), 2);
    }

    paintButtonFace (g, getWidth(), getHeight(), borderThickness, fillColour, textColour, text);
}

void NButton::resized()
{
    repaint();
}

void NButton::mouseDown (const juce::MouseEvent&)
{
    triggerClick();
    updateColours();
}

void NButton::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    isMouseOver = true;
    updateColours();
}

void NButton::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    isMouseOver = false;
    updateColours();
}
}
