#pragma once

#include "audio/LoudnessReadings.h"
#include "ui/widgets/NButton.h"

namespace Components::Modules
{
// The loudness values as text (momentary "RMS: ", short-term "LUFS: ",
// integrated "INT: ", range "RNG: ") over a graph that scrolls one pixel per
// measurement. RESET clears it and asks the listener (code 911) to reset the
// meter. The graph lives on the message thread only.
class MeteringDisplay : public NComponent,
                        private juce::Timer
{
public:
    static constexpr int resetCode = 911;

    MeteringDisplay (NComponent* listenerToUse, LoudnessReadings& readingsToShow);

    void resetGraph();

    // A value as the panel writes it: two decimals at most, no trailing zeros.
    static juce::String formatted (float value);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleComponentEvent (NComponent* source, int code, void* data) override;

    juce::Colour momentaryColour { 0xc8ffff00 };
    juce::Colour integratedColour { 0xc800ffff };
    juce::Colour shortTermColour { 0xc8ff00ff };
    juce::Colour rangeColour { 0xc8ff6428 };
    LoudnessReadings& readings;
    Components::NButton resetButton { this };

private:
    void timerCallback() override;
    void scrollGraph();

    juce::Image graphImage;
};
}
