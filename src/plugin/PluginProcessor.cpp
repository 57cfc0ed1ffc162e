/*
 * Runs the mastering chain on the host's audio and keeps its parameters, programs and saved state.
 * Chains are built off the audio path, offered to the chain host and picked up by the next block,
 * which converts the host's values to the engine's and passes them on. Preparing to play builds a
 * chain, and so does a change of oversampling, by way of an asynchronous update. Presets and
 * restored states do not touch the chain: they set parameters, and the blocks that follow read
 * them. The atomics carry the peak and the chosen program between threads.
 */
#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "PluginParameters.h"
#include "PluginState.h"
#include "engine/parameters/ControlValues.h"
#include "persistence/PresetText.h"

namespace
{
const juce::Identifier stateTag { "VelmoraPluginState" };
const juce::Identifier programTag { "program" };
// States with this tag store the host's values; earlier ones the engine's.
const juce::Identifier hostValuesTag { "hostValues" };
}

VelmoraPluginProcessor::VelmoraPluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, stateTag, PluginParameters::createLayout())
{
    // The pointers to the raw values are looked up once here, so that the audio thread can read
    // them without searching by name. They stay valid as long as `parameters` does.
    for (int index = 0; index < masteringParameterCount; ++index)
        masteringValues[(size_t) index] = parameters.getRawParameterValue (PluginParameters::idOf (index));
    inputGainDb = parameters.getRawParameterValue (PluginParameters::inputGainId);
    parameters.addParameterListener (PluginParameters::oversamplingId, this);
    // Gives the processor a chain and a latency to report before the host first prepares it. The
    // call is qualified because virtual dispatch does not reach a derived class from a
    // constructor.
    VelmoraPluginProcessor::prepareToPlay (44100.0, 512);
}

VelmoraPluginProcessor::~VelmoraPluginProcessor()
{
    parameters.removeParameterListener (PluginParameters::oversamplingId, this);
}

int VelmoraPluginProcessor::chosenOversampling() const
{
    return PluginParameters::oversamplingFactorOf (parameters.getRawParameterValue (PluginParameters::oversamplingId)->load());
}

// Builds a whole new chain and leaves the one in use alone. The same set of parameters prepares
// the chain and goes with the offer, so the two agree even if a parameter moves meanwhile.
void VelmoraPluginProcessor::prepareChain (double sampleRate)
{
    preparedOversampling = chosenOversampling();
    const auto parametersNow = currentParameters();
    auto chain = std::make_unique<InsertMasteringChain>();
    chain->prepare (parametersNow, inputGainDb->load(), sampleRate, preparedOversampling);
    // Has to come before the offer: the move leaves `chain` null.
    setLatencySamples (chain->latencyFrames());
    chainHost.offer (std::move (chain), parametersNow);
}

// May be called on the audio thread, so it builds nothing and only asks for handleAsyncUpdate().
// Registered for oversampling alone, it has no need to look at the id.
void VelmoraPluginProcessor::parameterChanged (const juce::String&, float)
{
    triggerAsyncUpdate();
}

void VelmoraPluginProcessor::handleAsyncUpdate()
{
    // Requests made before the message runs are merged into one, so a change from 2x to 4x and
    // back rebuilds nothing. Before the host has set a sample rate there is nothing to build for;
    // prepareToPlay will read the choice itself.
    if (chosenOversampling() != preparedOversampling && getSampleRate() > 0.0)
        prepareChain (getSampleRate());
}

// The raw values are in the host's units, so each is converted to the engine's on every call. The
// order of masteringValues is the index order of ParameterSet.
ParameterSet VelmoraPluginProcessor::currentParameters() const
{
    ParameterSet values {};
    for (size_t index = 0; index < values.size(); ++index)
        values[index] = PluginParameters::engineValueOf ((int) index, masteringValues[index]->load());
    return values;
}

void VelmoraPluginProcessor::prepareToPlay (double sampleRate, int)
{
    prepareChain (sampleRate);
    // An LV2 host learns values only from the plugin's messages, which JUCE
    // sends for changed parameters alone: every one is sent once, at the start.
    if (wrapperType == wrapperType_LV2)
        for (auto* parameter : getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void VelmoraPluginProcessor::releaseResources() {}

bool VelmoraPluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    // Input and output must match: mono to mono or stereo to stereo, but not mono to stereo.
    return layouts.getMainInputChannelSet() == output
           && (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}

void VelmoraPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    master (buffer, false);
}

void VelmoraPluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    master (buffer, true);
}

// Both the normal and the bypassed call end here, so the chain keeps running and its delay stays
// the same while bypassed. The buffer is worked on in place.
void VelmoraPluginProcessor::master (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const auto channels = std::min (2, buffer.getNumChannels());
    const auto frames = buffer.getNumSamples();
    // The chain takes at most two channels; further ones are silenced, so that no unprocessed
    // input is left in them.
    for (auto channel = channels; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, frames);
    if (channels == 0 || frames == 0)
        return;

    const auto parametersNow = currentParameters();
    // The ceiling below comes from the same set that selects the chain, so one block never mixes
    // two readings of the parameters.
    auto* chain = chainHost.chainFor (parametersNow);
    if (chain == nullptr)
        return;
    chain->process (buffer.getArrayOfWritePointers(), channels, frames, parametersNow[MasteringParameter::ceiling], inputGainDb->load(),
                    bypassed);

    auto peak = outputPeak.load (std::memory_order_relaxed);
    for (int channel = 0; channel < channels; ++channel)
        peak = std::max (peak, buffer.getMagnitude (channel, 0, frames));
    outputPeak.store (peak, std::memory_order_relaxed);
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
    // A fresh instance holds -1, not 0. A host that selects program 0 therefore gets it loaded,
    // although getCurrentProgram() already reports 0.
    if (chosenProgram.load() != index)
        loadProgram (index);
}

std::optional<int> VelmoraPluginProcessor::getChosenProgram() const
{
    const auto program = chosenProgram.load();
    return program >= 0 ? std::optional<int> (program) : std::nullopt;
}

// Sets the mastering parameters only; INPUT GAIN and OVERSAMPLING keep their values. An index out
// of range changes nothing.
void VelmoraPluginProcessor::loadProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;
    // Stored before the values go out, so a host that asks for the program during those
    // notifications gets the new one.
    chosenProgram = index;
    const auto values = controlParameters (factoryPresets()[(size_t) index]);
    // A preset's value takes two steps: from the engine's scale to the host's units, then to the 0
    // to 1 that a JUCE parameter is set with.
    for (int parameter = 0; parameter < masteringParameterCount; ++parameter)
        if (auto* target = parameters.getParameter (PluginParameters::idOf (parameter)))
            target->setValueNotifyingHost (target->convertTo0to1 (PluginParameters::hostValueOf (parameter, values[(size_t) parameter])));
    // Hosts that chose the program themselves may not hear the values set
    // inside their own call: they read them all again.
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

const juce::String VelmoraPluginProcessor::getProgramName (int index)
{
    return index >= 0 && index < getNumPrograms() ? factoryPresets()[(size_t) index].name : juce::String();
}

void VelmoraPluginProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // This is a copy, so the tags added below go into the saved state and not into the live
    // parameters.
    auto state = parameters.copyState();
    state.setProperty (hostValuesTag, true, nullptr);
    if (const auto program = getChosenProgram())
        state.setProperty (programTag, *program, nullptr);
    else
        state.removeProperty (programTag, nullptr);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void VelmoraPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Unknown parameters are ignored; a state that cannot be read leaves the
    // parameters as they are.
    const auto xml = readPluginState (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateTag))
        return;
    // Conversion has to come before the values are applied, since those are checked against ranges
    // in the host's units. Ids that are not mastering parameters, such as INPUT GAIN, pass through
    // unchanged.
    if (! xml->getBoolAttribute (hostValuesTag))
        convertStoredValues (*xml, [] (const juce::String& id, double engineValue)
                             {
                                 for (int index = 0; index < masteringParameterCount; ++index)
                                     if (PluginParameters::idOf (index) == id)
                                         return (double) PluginParameters::hostValueOf (index, (float) engineValue);
                                 return engineValue;
                             });
    applyPluginState (*xml, getParameters());
    // The program is only noted, not loaded, because loading it would overwrite the values just
    // restored. A missing or unknown number becomes -1, no program.
    const auto program = xml->getIntAttribute (programTag, -1);
    chosenProgram = program >= 0 && program < getNumPrograms() ? program : -1;
}

// The function JUCE's plugin wrappers call to create the processor; the caller owns what it
// returns.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelmoraPluginProcessor();
}
