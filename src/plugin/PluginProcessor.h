#pragma once

#include "engine/chain/RealtimeMasteringChain.h"
#include "BypassFade.h"
#include "dsp/CeilingLimiter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>

// The realtime mastering chain as an audio plugin. A parameter change
// retunes the chain at the block where it arrives, on the audio thread and
// without allocating, so automation lands where it is drawn in realtime and
// offline renders alike. INPUT GAIN takes the place of the loaded track's
// normalisation; the output is turned to the ceiling, both gains moving
// smoothly, and a last limiter keeps every sample at or under CEILING.
// Bypass fades between the mastered and the delayed input.
class VelmoraPluginProcessor : public juce::AudioProcessor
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
    int getCurrentProgram() override { return chosenProgram.value_or (0); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    // A program's values, whatever was chosen before: the editor's choice.
    void loadProgram (int index);
    // The program last loaded or restored, if any.
    std::optional<int> getChosenProgram() const { return chosenProgram; }

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState parameters;

    // The output's peak since the editor last looked, for its meter.
    std::atomic<float> outputPeak { 0.0f };

private:
    ParameterSet currentParameters() const;
    void prepareAt (double sampleRate);
    void retuneOnChange() noexcept;
    void master (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept;
    void masterChunk (float* const* channels, int numChannels, int frames, bool bypassed) noexcept;

    std::array<std::atomic<float>*, masteringParameterCount> masteringValues {};
    std::atomic<float>* inputGainDb = nullptr;

    RealtimeMasteringChain chain;
    DSP::CeilingLimiter ceilingLimiter;
    double rate = 44100.0;
    std::optional<int> chosenProgram;
    ParameterSet lastParameters {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> inputGain, ceilingGain;

    // The input, always delayed by the latency, so the host's compensation
    // keeps it in line whenever bypass fades to it.
    BypassFade bypassFade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmoraPluginProcessor)
};
