#pragma once

#include "ui/widgets/NComponent.h"

namespace Components::Console
{
// One channel's level bar: green up to 0 dBFS at 89 % of the height, orange
// above, dark above that.
class VUMeter : public NComponent
{
public:
    explicit VUMeter (NComponent* listenerToUse);

    // Repaints only when the bar's height changed.
    void update() override;
    void paint (juce::Graphics& g) override;

    // Heights in pixels of the green and orange parts for a level.
    struct Bar
    {
        int green, over;
    };
    static Bar barFor (float level, int height);

    juce::Colour backgroundColour { 0xff282828 };
    juce::Colour barColour { 0xff14f014 };
    juce::Colour overColour { 0xffeea028 };
    float level = 0.0f;
    float paintedLevel = 0.0f;
};
}
