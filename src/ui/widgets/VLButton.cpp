/*
 * Keeps a cached fill, border and text colour in step with the button's state. Hover changes and
 * setUp go through updateColours, which picks a colour set and repaints; paint then draws from the
 * cache. Code that writes isActive or a colour set directly must call updateColours afterwards.
 */
#include "VLButton.h"

void VLButton::updateColours()
{
    const auto current = currentButtonColours (isEnabled(), isActive ? &active : nullptr, isMouseOver, normal, mouseOver, disabled);
    fillColour = current.fill;
    borderColour = current.border;
    textColour = current.text;
    repaint();
}

void VLButton::paint (juce::Graphics& g)
{
    if (borderThickness > 0.0f)
    {
        g.setColour (isActive ? active.border : borderColour);
        g.fillRect (0, 0, getWidth(), getHeight());
    }

    paintButtonFace (g, getWidth(), getHeight(), borderThickness, fillColour, textColour, text);
}

void VLButton::resized()
{
    repaint();
}

void VLButton::mouseDown (const juce::MouseEvent&)
{
    if (listener != nullptr)
        listener->buttonClicked (this);
}

void VLButton::mouseEnter (const juce::MouseEvent&)
{
    isMouseOver = true;
    // The hand cursor depends on being enabled at entry, while mouseExit restores the normal one
    // regardless.
    if (isEnabled())
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateColours();
}

void VLButton::mouseExit (const juce::MouseEvent&)
{
    isMouseOver = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    updateColours();
}
