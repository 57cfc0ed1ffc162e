#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

// A horizontal peak meter of the plugin's output, -48 to 0 dBFS, with the
// peak in figures. It repaints only when what it shows changes.
class OutputMeter : public juce::Component,
                    private juce::Timer
{
public:
    // `takePeak` gives the peak since it was last asked, and resets it.
    explicit OutputMeter (std::function<float()> takePeak);

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    std::function<float()> takePeak;
    float shownDb = -100.0f;
};
