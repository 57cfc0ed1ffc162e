#pragma once

#include "ui/widgets/NButton.h"

#include <atomic>

namespace Components::Modules
{
// The loudness values as text (momentary "RMS: ", short-term "LUFS: ",
// integrated "INT: ", range "RNG: ") over a graph that scrolls one pixel per
// published block. RESET clears it and asks the listener (code 911) to
// reset the meter. Values are published from the audio thread as whole
// floats; the graph lives on the message thread only.
class MeteringDisplay : public NComponent,
                        private juce::Timer
{
public:
    static constexpr int resetCode = 911;

    explicit MeteringDisplay (NComponent* listenerToUse);

    // Audio thread, once per measured block.
    void publish (float newMomentary, float newShortTerm, float newIntegrated, float newRange) noexcept;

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
    std::atomic<float> loudnessRange { -300.0f }, momentary { -300.0f }, shortTerm { -300.0f }, integrated { -300.0f };
    std::atomic<int> pendingUpdates { 0 };
    Components::NButton resetButton { this };

private:
    void timerCallback() override;
    void scrollGraph();

    juce::Image graphImage;
};
}
