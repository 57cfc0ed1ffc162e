/*
 * Draws the message centred in the whole box, or in a band at the top when detail lines are
 * stacked below it.
 */
#include "UserFeedbackArea.h"

void UserFeedbackArea::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF666666));
    g.setColour (juce::Colour (0xFFFFFFFF));
    g.setFont (textFontHeight);
    if (detail.isEmpty())
    {
        g.drawText (text, 0, 0, getWidth(), getHeight(), juce::Justification::centred, true);
        return;
    }
    // Must fit showMessage's height of 48 + 18 per line: two lines end at 76 in a box of 84.
    constexpr int titleHeight = 40, lineHeight = 18;
    g.drawText (text, 0, 4, getWidth(), titleHeight - 4, juce::Justification::centred, true);
    g.setFont (detailFontHeight);
    for (int line = 0; line < detail.size(); ++line)
        g.drawText (detail[line], 10, titleHeight + line * lineHeight, getWidth() - 20, lineHeight,
                    juce::Justification::centred, true);
}
