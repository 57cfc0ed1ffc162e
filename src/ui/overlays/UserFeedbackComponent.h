#pragma once

#include "UserFeedbackArea.h"

// Short status messages in one corner of the screen: shown at full opacity
// for about 0.75 s, then faded out over 0.5 s. Covers its owner and takes
// no clicks, so messages never block the controls.
class UserFeedbackComponent : public juce::Component,
                              public juce::Timer
{
public:
    UserFeedbackComponent();

    // Corner 0 top left, 1 top right, 2 bottom left, 3 bottom right, of the
    // message area. The box is as wide as its text and its detail lines
    // (within the area); detail lines keep it up longer, long enough to
    // read a path.
    void showMessage (const juce::String& text, int newCorner, const juce::StringArray& detail = {});

    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    juce::Rectangle<double> placement() const;

    int corner = 1;
    double fadeStep = 0.05;
    double startLevel = 2.5;
    double level = 0.0;
    double boxWidth = 200.0, boxHeight = 50.0;
    double margin = 20.0;
    // Where the boxes go, in this component; empty for all of it. A screen
    // keeps its controls out of it, so a message never covers one.
    juce::Rectangle<int> messageArea;
    UserFeedbackArea area;
};
