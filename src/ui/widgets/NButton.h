/*
 * A text button with three colour sets, one per state, and one current set that painting reads.
 * updateColours copies from the former to the latter, so a new colour set shows only after it has
 * run.
 */
#pragma once

#include "ButtonColours.h"
#include "NComponent.h"

#include <string>

namespace Components
{
// A rectangular text button: black with a white frame, white under the
// pointer, grey when disabled. Reports presses on mouse-down.
class NButton : public NComponent,
                public juce::TooltipClient
{
public:
    explicit NButton (NComponent* listenerToUse);

    virtual void triggerClick();
    // Call after enabling or disabling the button too: nothing here reacts to that change by
    // itself.
    void updateColours();
    juce::String getTooltip() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    std::string text;
    ButtonColours normal { juce::Colour (0xFF000000), juce::Colour (0xFFFFFFFF), juce::Colour (0xFFFFFFFF) };
    ButtonColours mouseOver { juce::Colour (0xFFFFFFFF), juce::Colour (0xFFFFFFFF), juce::Colour (0xFF000000) };
    ButtonColours disabled { juce::Colour (0xFF444444), juce::Colour (0xFFAAAAAA), juce::Colour (0xFFAAAAAA) };
    // At 0 no frame is drawn and the fill reaches the edges.
    float borderThickness = 1.5f;
    bool isMouseOver = false;
    juce::String tooltip, disabledTooltip;
    // Initialised from `normal`, so these must stay declared after it.
    juce::Colour fillColour = normal.fill, borderColour = normal.border, textColour = normal.text;
};
}
