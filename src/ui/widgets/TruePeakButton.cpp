/*
 * Sets the button's caption, listener and colours with the latched look off; the closing
 * updateColours is needed because setUp caches colours before these fills are assigned.
 */
#include "TruePeakButton.h"

#include "MainSceneColours.h"

void setUpTruePeakButton (VLButton& button, VLButtonListener* listener)
{
    button.borderThickness = 0.0f;
    button.setUp ("TRUE PEAK", listener);
    button.active.fill = MainSceneColours::accentGreen;
    button.normal.fill = MainSceneColours::truePeakOff;
    button.mouseOver.fill = MainSceneColours::truePeakOff;
    button.mouseOver.text = juce::Colour (0xFFFFFFFF);
    button.active.text = juce::Colour (0xFFFFFFFF);
    button.updateColours();
}
