#include "UserFeedbackComponent.h"

UserFeedbackComponent::UserFeedbackComponent()
{
    startTimer (25);
    corner = 1;
    addAndMakeVisible (area);
    area.setBounds ((int) margin, (int) margin, (int) boxWidth, (int) boxHeight);
    area.setAlpha (0.0f);
}

void UserFeedbackComponent::showMessage (const juce::String& text, int newCorner)
{
    corner = newCorner;
    area.text = text;
    level = startLevel;
    area.repaint();
    repaint();
}

void UserFeedbackComponent::paint (juce::Graphics&)
{
    const auto right = getWidth() - margin - boxWidth;
    const auto bottom = getHeight() - margin - boxHeight;
    const auto x = corner == 1 || corner == 3 ? right : margin;
    const auto y = corner == 2 || corner == 3 ? bottom : margin;
    area.setBounds ((int) x, (int) y, (int) boxWidth, (int) boxHeight);
}

void UserFeedbackComponent::timerCallback()
{
    level = std::max (0.0, level - fadeStep);
    const auto opacity = (float) std::min (1.0, level);
    if (area.getAlpha() != opacity)
        area.setAlpha (opacity);
}
