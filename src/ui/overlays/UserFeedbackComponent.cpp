/*
 * Sizes a message box to its text, puts it in a corner and fades it out on a timer. A new message
 * replaces the current one and restarts the fade.
 */
#include "UserFeedbackComponent.h"

UserFeedbackComponent::UserFeedbackComponent()
{
    corner = 1;
    addAndMakeVisible (area);
    area.setBounds ((int) margin, (int) margin, (int) boxWidth, (int) boxHeight);
    area.setAlpha (0.0f);
}

void UserFeedbackComponent::showMessage (const juce::String& text, int newCorner, const juce::StringArray& detail)
{
    corner = newCorner;
    area.text = text;
    area.detail = detail;
    boxWidth = std::max (200.0, (double) juce::Font (UserFeedbackArea::textFontHeight).getStringWidthFloat (text) + 24.0);
    boxHeight = 50.0;
    level = startLevel;
    if (! detail.isEmpty())
    {
        const juce::Font font (UserFeedbackArea::detailFontHeight);
        for (const auto& line : detail)
            boxWidth = std::max (boxWidth, (double) font.getStringWidthFloat (line) + 24.0);
        boxHeight = 48.0 + 18.0 * detail.size();
        level = startLevel + 4.0; // two more seconds at full opacity
    }
    // Keeps the box inside the area's margins, though never under 200 wide: an area of 500 allows
    // 460.
    boxWidth = std::min (boxWidth, std::max (200.0, placement().getWidth() - 2.0 * margin));
    area.repaint();
    repaint();
    startTimer (25);
}

juce::Rectangle<double> UserFeedbackComponent::placement() const
{
    return (messageArea.isEmpty() ? getLocalBounds() : messageArea).toDouble();
}

// Draws nothing itself but moves the child box, so a new corner or size takes effect only through
// the repaint showMessage requests.
void UserFeedbackComponent::paint (juce::Graphics&)
{
    const auto place = placement();
    const auto right = place.getRight() - margin - boxWidth;
    const auto bottom = place.getBottom() - margin - boxHeight;
    const auto x = corner == 1 || corner == 3 ? right : place.getX() + margin;
    const auto y = corner == 2 || corner == 3 ? bottom : place.getY() + margin;
    area.setBounds ((int) x, (int) y, (int) boxWidth, (int) boxHeight);
}

void UserFeedbackComponent::timerCallback()
{
    // Level above 1 is holding time: from 2.5, 30 ticks of 25 ms stay opaque and the last 20 fade.
    level = std::max (0.0, level - fadeStep);
    const auto opacity = (float) std::min (1.0, level);
    if (area.getAlpha() != opacity)
        area.setAlpha (opacity);
    // Faded out, nothing changes until the next message: no ticks meanwhile.
    if (level <= 0.0)
        stopTimer();
}
