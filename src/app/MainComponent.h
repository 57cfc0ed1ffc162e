#pragma once

#include "audio/AudioEngine.h"
#include "engine/processor/ProcessorTypeI.h"
#include "ui/main/MainScene.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The root of ownership: creates the processor, the data files and the
// screens, wires them together, and tears them down in a fixed order.
// Derives from AudioAppComponent for its structure only; its own audio path
// is never opened.
class MainComponent : public juce::AudioAppComponent,
                      private juce::Timer
{
public:
    static constexpr int width = 1040;
    static constexpr int height = 540;

    MainComponent();
    ~MainComponent() override;

    // Opens a track named on the command line, as a drop would.
    void openTrack (const std::string& path);

    // Quits when nothing would be lost, else once the person has answered.
    void askBeforeQuitting (std::function<void()> quit);

    void paint (juce::Graphics& g) override;
    void resized() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) override;
    void releaseResources() override;

private:
    void timerCallback() override;

    std::unique_ptr<MainScene> mainScene;
    std::shared_ptr<ProcessorTypeI> processor;
    std::shared_ptr<AudioEngine> audioEngine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
