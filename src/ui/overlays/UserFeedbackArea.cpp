#include "UserFeedbackArea.h"

void UserFeedbackArea::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF666666));
    g.setColour (juce::Colour (0xFFFFFFFF));
    g.setFont (26.0f);
    g.drawText (text, 0, 0, getWidth(), getHeight(), juce::Justification::centred, true);
}
