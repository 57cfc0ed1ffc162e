#pragma once

#include "ButtonColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class VLButton;

class VLButtonListener
{
public:
    virtual ~VLButtonListener() = default;
    virtual void buttonClicked (VLButton*) {}
};

// A rectangular text button with an optional latched look (`isActive`).
// Calls back on every mouse-down, enabled or not: listeners that care test
// isEnabled themselves.
class VLButton : public juce::Component
{
public:
    void setText (std::string newText) { text = std::move (newText); }

    // Text, listener and latched look at once, then the colours.
    void setUp (std::string newText, VLButtonListener* newListener, bool latched = false)
    {
        setText (std::move (newText));
        listener = newListener;
        isActive = latched;
        updateColours();
    }
    void updateColours();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    std::string text;
    ButtonColours normal { juce::Colour (0xFF000000), juce::Colour (0xFFFFFFFF), juce::Colour (0xFFFFFFFF) };
    ButtonColours mouseOver { juce::Colour (0xFFFFFFFF), juce::Colour (0xFFFFFFFF), juce::Colour (0xFF000000) };
    ButtonColours active { juce::Colour (0xFFFFFFFF), juce::Colour (0xFFFFFFFF), juce::Colour (0xFF000000) };
    ButtonColours disabled { juce::Colour (0xFF444444), juce::Colour (0xFFAAAAAA), juce::Colour (0xFFAAAAAA) };
    float borderThickness = 1.5f;
    bool isActive = false;
    bool isMouseOver = false;
    juce::Colour fillColour { 0xFF000000 }, borderColour { 0xFFFFFFFF }, textColour { 0xFFFFFFFF };
    VLButtonListener* listener = nullptr;
};
