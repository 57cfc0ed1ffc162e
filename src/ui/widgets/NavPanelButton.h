#pragma once

#include "NComponent.h"

namespace Components
{
// An icon button of the header: 0 play triangle, 1 and 3 document, 2 gear;
// other types draw nothing. Reports its type on mouse-down, even while
// disabled.
class NavPanelButton : public NComponent,
                       public juce::TooltipClient
{
public:
    explicit NavPanelButton (NComponent* listenerToUse);

    void setType (int newType);
    juce::String getTooltip() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    int type = 0;
    bool isMouseOver = false;
    juce::String tooltip;
    float marginRatio = 0.2f;
    float iconSize = 0.0f;
    float centreX = 0.0f, centreY = 0.0f;
    juce::Colour iconColour;

private:
    juce::Point<float> onCircle (float radius, float angle) const;
    void drawPlay (juce::Graphics& g) const;
    void drawDocument (juce::Graphics& g) const;
    void drawGear (juce::Graphics& g) const;
};
}
