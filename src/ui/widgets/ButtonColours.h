#pragma once

#include <juce_graphics/juce_graphics.h>

// Fill, border and text of one state of a text button.
struct ButtonColours
{
    juce::Colour fill, border, text;
};
