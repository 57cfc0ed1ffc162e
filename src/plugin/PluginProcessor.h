#pragma once

#include "engine/chain/InsertMasteringChain.h"
#include "engine/chain/RealtimeHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>

// The mastering chain as an insert in a host: the engine's insert chain in a
// realtime host, fed with the parameters as they stand at each block.
class VelmoraPluginProcessor : public juce::AudioProcessor,
                               private juce::AudioProcessorValueTreeState::Listener,
                               private juce::AsyncUpdater
{
public:
    VelmoraPluginProcessor();
    ~VelmoraPluginProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // The host's bypass: the same work, faded to the delayed input.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // The factory presets, named as in the presets file. A host that
    // selects the program a restored state came from again (as hosts do
    // while reopening a project) leaves the restored parameters alone.
    int getNumPrograms() override;
    int getCurrentProgram() override { return std::max (0, chosenProgram.load()); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    // A program's values, whatever was chosen before: the editor's choice.
    void loadProgram (int index);
    // The program last loaded or restored, if any.
    std::optional<int> getChosenProgram() const;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState parameters;

    // The output's peak since the editor last looked, for its meter.
    std::atomic<float> outputPeak { 0.0f };

private:
    ParameterSet currentParameters() const;
    void master (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    int chosenOversampling() const;
    void prepareChain (double sampleRate);

    // OVERSAMPLING prepares a chain anew, which allocates: on the message
    // thread, handed to the audio thread for its next block.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    std::array<std::atomic<float>*, masteringParameterCount> masteringValues {};
    std::atomic<float>* inputGainDb = nullptr;
    RealtimeHost<InsertMasteringChain> chainHost;
    int preparedOversampling = 1;
    // -1 for none. Hosts choose programs from the audio thread too.
    std::atomic<int> chosenProgram { -1 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraPluginProcessor)
};
