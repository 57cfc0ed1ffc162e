#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "PluginParameters.h"
#include "PluginState.h"
#include "engine/parameters/ControlValues.h"
#include "persistence/PresetText.h"

#include <chrono>
#include <limits>

namespace
{
// Gains glide over this long: no zipper noise, and no lag a person hears.
constexpr double gainGlideSeconds = 0.05;

// How often the designer looks for changes that need new filters.
constexpr auto designerPeriod = std::chrono::milliseconds (20);

const juce::Identifier stateTag { "VelmoraPluginState" };
}

VelmoraPluginProcessor::VelmoraPluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateTag, PluginParameters::createLayout())
{
    for (int index = 0; index < masteringParameterCount; ++index)
        masteringValues[(size_t) index] = parameters.getRawParameterValue (PluginParameters::idOf (index));
    inputGainDb = parameters.getRawParameterValue (PluginParameters::inputGainId);
    lastParameters = currentParameters();
    chain.prepare (lastParameters, rate);
    setLatencySamples (chain.latencyFrames());
    startDesigner();
}

VelmoraPluginProcessor::~VelmoraPluginProcessor()
{
    stopDesigner();
}

ParameterSet VelmoraPluginProcessor::currentParameters() const
{
    ParameterSet values {};
    for (size_t index = 0; index < values.size(); ++index)
        values[index] = masteringValues[index]->load();
    return values;
}

void VelmoraPluginProcessor::prepareToPlay (double sampleRate, int)
{
    stopDesigner();
    rate = sampleRate;
    lastParameters = currentParameters();
    chain.prepare (lastParameters, rate);
    retunings.withdraw();
    setLatencySamples (chain.latencyFrames());

    bypassDelay.setSize (2, std::max (1, chain.latencyFrames()));
    bypassDelay.clear();
    bypassPosition = 0;

    inputGain.reset (rate, gainGlideSeconds);
    inputGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (inputGainDb->load()));
    ceilingGain.reset (rate, gainGlideSeconds);
    ceilingGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (lastParameters[MasteringParameter::ceiling]));
    startDesigner();
}

void VelmoraPluginProcessor::releaseResources() {}

bool VelmoraPluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return layouts.getMainInputChannelSet() == output
           && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}

void VelmoraPluginProcessor::retuneOnChange()
{
    retunings.takeNewest ([this] (RealtimeMasteringChain::Retuning& retuning) { chain.retune (retuning); });
    const auto now = currentParameters();
    if (now != lastParameters)
    {
        lastParameters = now;
        parametersChanged.store (true, std::memory_order_release);
    }
}

void VelmoraPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    retuneOnChange();

    const auto channels = std::min (2, buffer.getNumChannels());
    const auto frames = buffer.getNumSamples();
    for (auto channel = channels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, frames);
    if (channels == 0 || frames == 0)
        return;

    inputGain.setTargetValue (juce::Decibels::decibelsToGain (inputGainDb->load()));
    inputGain.applyGain (buffer, frames);
    // The host's level takes the place of a track's robust peak: nothing is clipped.
    chain.process (buffer.getArrayOfWritePointers(), channels, frames, std::numeric_limits<float>::max(), 1.0f);
    ceilingGain.setTargetValue (juce::Decibels::decibelsToGain (lastParameters[MasteringParameter::ceiling]));
    ceilingGain.applyGain (buffer, frames);

    auto peak = outputPeak.load (std::memory_order_relaxed);
    for (int channel = 0; channel < channels; ++channel)
        peak = std::max (peak, buffer.getMagnitude (channel, 0, frames));
    outputPeak.store (peak, std::memory_order_relaxed);
}

void VelmoraPluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto delay = bypassDelay.getNumSamples();
    if (delay == 0)
        return; // not prepared yet: the input passes as it is
    const auto channels = std::min (2, buffer.getNumChannels());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            auto* held = bypassDelay.getWritePointer (channel);
            const auto incoming = buffer.getSample (channel, i);
            buffer.setSample (channel, i, held[bypassPosition]);
            held[bypassPosition] = incoming;
        }
        bypassPosition = (bypassPosition + 1) % delay;
    }
}

void VelmoraPluginProcessor::startDesigner()
{
    designerStopping = false;
    designer = std::thread ([this]
    {
        std::unique_lock<std::mutex> hold (designerLock);
        while (! designerStopping)
        {
            designerWake.wait_for (hold, designerPeriod, [this] { return designerStopping; });
            if (! designerStopping && parametersChanged.exchange (false, std::memory_order_acq_rel))
                designRetunings();
        }
    });
}

void VelmoraPluginProcessor::stopDesigner()
{
    {
        const std::lock_guard<std::mutex> hold (designerLock);
        designerStopping = true;
    }
    designerWake.notify_all();
    if (designer.joinable())
        designer.join();
}

void VelmoraPluginProcessor::designRetunings()
{
    retunings.offer (std::make_unique<RealtimeMasteringChain::Retuning> (RealtimeMasteringChain::retuningFor (currentParameters(), rate)));
}

juce::AudioProcessorEditor* VelmoraPluginProcessor::createEditor()
{
    return new VelmoraPluginEditor (*this);
}

int VelmoraPluginProcessor::getNumPrograms()
{
    return (int) factoryPresets().size();
}

void VelmoraPluginProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;
    currentProgram = index;
    const auto values = controlParameters (factoryPresets()[(size_t) index]);
    for (int parameter = 0; parameter < masteringParameterCount; ++parameter)
        if (auto* target = parameters.getParameter (PluginParameters::idOf (parameter)))
            target->setValueNotifyingHost (target->convertTo0to1 (values[(size_t) parameter]));
}

const juce::String VelmoraPluginProcessor::getProgramName (int index)
{
    return index >= 0 && index < getNumPrograms() ? factoryPresets()[(size_t) index].name : juce::String();
}

void VelmoraPluginProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (const auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void VelmoraPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Unknown parameters are ignored; a state that cannot be read leaves the parameters as they are.
    if (const auto xml = readPluginState (data, sizeInBytes); xml != nullptr && xml->hasTagName (stateTag))
        applyPluginState (*xml, getParameters());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoraPluginProcessor();
}
