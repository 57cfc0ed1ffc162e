#pragma once

#include "engine/chain/RealtimeMasteringChain.h"
#include "engine/processor/HandOver.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The realtime mastering chain as an audio plugin. Parameter changes that
// need new filters are designed on a thread of the plugin's own and handed
// to the audio thread, which never allocates, locks or touches a file.
// INPUT GAIN takes the place of the loaded track's normalisation; the output
// is turned to the ceiling; both gains move smoothly.
class VelmoraPluginProcessor : public juce::AudioProcessor
{
public:
    VelmoraPluginProcessor();
    ~VelmoraPluginProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // The factory presets, named as in the presets file.
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState parameters;

    // The output's peak since the editor last looked, for its meter.
    std::atomic<float> outputPeak { 0.0f };

private:
    ParameterSet currentParameters() const;
    void retuneOnChange();
    void designRetunings();

    std::array<std::atomic<float>*, masteringParameterCount> masteringValues {};
    std::atomic<float>* inputGainDb = nullptr;

    RealtimeMasteringChain chain;
    double rate = 44100.0;
    int currentProgram = 0;
    ParameterSet lastParameters {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> inputGain, ceilingGain;

    // While bypassed the input is delayed by the latency, so the host's
    // compensation keeps it in line.
    juce::AudioBuffer<float> bypassDelay;
    int bypassPosition = 0;

    HandOver<RealtimeMasteringChain::Retuning> retunings;
    std::atomic<bool> parametersChanged { false };
    std::mutex designerLock;
    std::condition_variable designerWake;
    bool designerStopping = false;
    std::thread designer;
    void startDesigner();
    void stopDesigner();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraPluginProcessor)
};
