#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The grey box of a status message.
class UserFeedbackArea : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    juce::String text;
    // Smaller lines under the text (a saved file's name and folder, say).
    juce::StringArray detail;

    static constexpr float textFontHeight = 26.0f, detailFontHeight = 15.0f;
};
