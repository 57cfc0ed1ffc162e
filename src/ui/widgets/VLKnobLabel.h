#pragma once

#include "VLKnob.h"

#include <string>
#include <vector>

// A knob's caption below it and its choice texts around it, one where the
// pointer points for each choice. Lies under the knob and takes no clicks.
class VLKnobLabel : public juce::Component
{
public:
    VLKnobLabel();

    // Places the label over the knob, `margin` larger on every side.
    void attachToKnob (VLKnob& knobToDecorate);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Where choice `index` is drawn: a 20 by 20 box at its place around the
    // knob, widened away from the knob when its text needs more room.
    juce::Rectangle<int> choiceArea (int index) const;

    VLKnob* knob = nullptr;
    std::string title = "LABEL";
    float titleFontHeight = 11.0f;
    juce::Colour titleColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 1.0f);
    // Owned by the caller, who keeps it alive as long as the label.
    const std::vector<std::string>* choices = nullptr;
    float choiceFontHeight = 9.0f;
    juce::Colour choiceColour = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.75f);
    float choiceRadiusOffset = 12.0f;
    int margin = 25;

private:
    float choiceAngle (int index) const;
};
