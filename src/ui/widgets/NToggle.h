#pragma once

#include "NComponent.h"

namespace Components
{
// A pill-shaped on/off switch. The owner decides what a press means and
// sets `isOn` (then repaints).
class NToggle : public NComponent
{
public:
    explicit NToggle (NComponent* listenerToUse);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    int id = 0;
    bool isOn = false;
};
}
