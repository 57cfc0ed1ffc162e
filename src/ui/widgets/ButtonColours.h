#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

// Fill, border and text of one state of a text button.
struct ButtonColours
{
    juce::Colour fill, border, text;
};

// The state a text button paints in: disabled wins, then the latched look
// (for buttons that have one), then the pointer. Under the pointer the
// border stays the normal one.
inline ButtonColours currentButtonColours (bool enabled, const ButtonColours* latched, bool mouseOver,
                                           const ButtonColours& normal, const ButtonColours& over,
                                           const ButtonColours& disabled)
{
    if (! enabled)
        return disabled;
    if (latched != nullptr)
        return *latched;
    const auto& state = mouseOver ? over : normal;
    return { state.fill, normal.border, state.text };
}

// The inside of a text button: the fill inset by the border thickness and
// the centred label, cut with an ellipsis when too long.
inline void paintButtonFace (juce::Graphics& g, int width, int height, float borderThickness,
                             juce::Colour fill, juce::Colour textColour, const std::string& text)
{
    const auto t = borderThickness;
    g.setColour (fill);
    g.fillRect (juce::Rectangle<float> (t, t, (float) width - 2.0f * t, (float) height - 2.0f * t));

    g.setColour (textColour);
    g.setFont (11.0f);
    g.drawText (juce::String (text), juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                juce::Justification::centred, true);
}
