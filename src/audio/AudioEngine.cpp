#include "AudioEngine.h"

#include "shared/Diagnostics.h"

AudioEngine::AudioEngine (std::shared_ptr<IProcessor> processorToUse)
    : processor (std::move (processorToUse))
{
}

AudioEngine::~AudioEngine()
{
    closeDevice();
}

bool AudioEngine::openDevice()
{
    // A running JACK server is what people who work with audio use; the
    // device list of the JACK type (scanned once, with all types) is empty
    // when none runs.
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK" && ! type->getDeviceNames().isEmpty())
            deviceManager.setCurrentAudioDeviceType ("JACK", false);

    // The error text is empty even when nothing opened; the device tells.
    deviceManager.initialiseWithDefaultDevices (0, 2);
    deviceManager.addAudioCallback (this);
    if (deviceManager.getCurrentAudioDevice() != nullptr)
        return true;

    writeDiagnosticLine ("No audio output device could be opened: playback is silent until one is chosen in the options.");
    return false;
}

void AudioEngine::closeDevice()
{
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
    busy.waitUntilFree();
}

void AudioEngine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto rate = device->getCurrentSampleRate();
    auto fresh = std::make_shared<VisualContext> (rate);
    if (processor != nullptr)
        processor->prepareRealtime (rate);
    if (realTimeDisplay != nullptr)
        realTimeDisplay->setSampleRate (rate);

    {
        const SpinGate::Scope hold (busy);
        sampleRate = rate;
        levelMatch.prepare (rate);
        std::atomic_store (&visualContext, fresh);
    }
}

void AudioEngine::audioDeviceStopped() {}

void AudioEngine::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                    int numOutputs, int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    if (outputs == nullptr || numOutputs <= 0)
        return;
    // The player's interpolation, the chain and the meters alike.
    const juce::ScopedNoDenormals noDenormals;

    // The gate is held only while the device starts or the engine closes:
    // that block is silent rather than waited for.
    if (! busy.tryEnter())
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        return;
    }

    if (auto* source = player.load())
    {
        source->fillBlock (outputs, numOutputs, numSamples);
        if (processor != nullptr && processor->mode.load() == 1 && source->isPlaying())
            runRealtimeChain (inputs, numInputs, outputs, numOutputs, numSamples, source->levelsMatched());
    }
    else
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);
    }

    // Under the gate the context cannot be replaced, so no reference is taken here.
    if (auto* levels = visualContext.get())
        raisePeakHolders (*levels, outputs, numOutputs, numSamples);
    busy.leave();
}

void AudioEngine::runRealtimeChain (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                    int numSamples, bool levelsMatched) noexcept
{
    const auto chainOn = processor->realtimeChainOn.load();
    if (chainOn)
    {
        if (levelsMatched)
            levelMatch.measureInput (outputs, numOutputs, numSamples);
        processor->processRealtime (inputs, numInputs, outputs, numOutputs, numSamples);
        if (levelsMatched)
            levelMatch.measureOutput (outputs, numOutputs, numSamples);
        // The display shows the master as it is, not as MATCH turns it down.
        if (realTimeDisplay != nullptr)
            realTimeDisplay->pushAudio (outputs, numOutputs, numSamples);
    }
    if (levelsMatched)
        levelMatch.apply (outputs, numOutputs, numSamples, chainOn);
}

void AudioEngine::raisePeakHolders (VisualContext& levels, const float* const* outputs, int numOutputs, int numSamples) noexcept
{
    const auto channels = std::min (levels.numChannels, numOutputs);
    for (int channel = 0; channel < channels; ++channel)
    {
        auto& level = levels.levels[(size_t) channel];
        if (numSamples <= 0)
            return;
        const auto range = juce::FloatVectorOperations::findMinAndMax (outputs[channel], numSamples);
        if (range.getStart() < level.min.load (std::memory_order_relaxed))
            level.min.store (range.getStart(), std::memory_order_relaxed);
        if (range.getEnd() > level.max.load (std::memory_order_relaxed))
            level.max.store (range.getEnd(), std::memory_order_relaxed);
    }
}
