#include "VLButton.h"

void VLButton::updateColours()
{
    if (! isEnabled())
    {
        fillColour = disabled.fill;
        borderColour = disabled.border;
        textColour = disabled.text;
    }
    else if (isActive)
    {
        fillColour = active.fill;
        borderColour = active.border;
        textColour = active.text;
    }
    else
    {
        const auto& state = isMouseOver ? mouseOver : normal;
        fillColour = state.fill;
        borderColour = normal.border;
        textColour = state.text;
    }
    repaint();
}

void VLButton::paint (juce::Graphics& g)
{
    if (borderThickness > 0.0f)
    {
        g.setColour (isActive ? active.border : borderColour);
        g.fillRect (0, 0, getWidth(), getHeight());
    }

    const auto t = borderThickness;
    g.setColour (fillColour);
    g.fillRect (juce::Rectangle<float> (t, t, (float) getWidth() - 2.0f * t, (float) getHeight() - 2.0f * t));

    g.setColour (textColour);
    g.setFont (11.0f);
    g.drawText (juce::String (text), juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) getHeight()),
                juce::Justification::centred, true);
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
