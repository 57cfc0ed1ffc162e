#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The selected stretch of a waveform, lightened, with the rest darkened.
// A click on it asks the owner to remove the selection; a drag that starts
// there goes on to its view, so a new selection can replace the old one.
class SelectionComponent : public juce::Component
{
public:
    // Fractions of the width, in either order; shows the selection.
    void setRange (double a, double b);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    juce::Colour highlightColour { 0xffffffff };
    juce::Colour shadeColour { 0xff000000 };
    double start = 0.0;
    double end = 0.0;
    std::function<void()> onRemoveRequested;
};
