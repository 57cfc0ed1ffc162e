/*
 * Pairs a round close button with the interface it reports clicks to; the button keeps its
 * listener as a plain pointer, so the listener must outlive it or be cleared first.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VLCloseButton;

class VLCloseButtonListener
{
public:
    virtual ~VLCloseButtonListener() = default;
    virtual void closeButtonClicked (VLCloseButton*) {}
};

// A round button with an X that closes an overlay screen.
class VLCloseButton : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    juce::Colour hoverColour { 0xFF888888 };
    juce::Colour lineColour { 0xFFDDDDDD };
    // Stroke thickness per unit of width: 100 wide gives 7.
    float thicknessRatio = 0.07f;
    bool isMouseOver = false;
    VLCloseButtonListener* listener = nullptr;
};
