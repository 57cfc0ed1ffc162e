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
    if (! isEnabled())
    {
        fillColour = disabled.fill;
        borderColour = disabled.border;
        textColour = disabled.text;
    }
    else
    {
        const auto& state = isMouseOver ? mouseOver : normal;
        fillColour = state.fill;
        borderColour = normal.border;
        textColour = state.text;
    }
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
        g.drawRect (0, 0, getWidth(), getHeight(), 2);
    }

    const auto t = borderThickness;
    g.setColour (fillColour);
    g.fillRect (juce::Rectangle<float> (t, t, (float) getWidth() - 2.0f * t, (float) getHeight() - 2.0f * t));

    g.setColour (textColour);
    g.setFont (11.0f);
    g.drawText (juce::String (text), juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) getHeight()),
                juce::Justification::centred, true);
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
