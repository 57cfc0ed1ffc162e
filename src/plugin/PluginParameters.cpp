#include "PluginParameters.h"

#include "engine/parameters/ControlValues.h"
#include "engine/parameters/ParameterText.h"
#include "persistence/PresetText.h"

#include <memory>

namespace PluginParameters
{
juce::String idOf (int masteringIndex)
{
    return juce::String (std::string (masteringParameterName (masteringIndex)));
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    static const char* const names[] = { "LOW FREQ CUT", "SUB ENHANCE", "BODY LEVEL", "CLARITY", "BRIGHTNESS", "LOUDNESS", "COMPRESSION",
                                         "QUALITY", "MONO BASS FREQ", "LOUDNESS RELEASE", "CEILING", "TRUE PEAK" };
    const auto defaults = controlParameters (factoryPresets().front());
    const auto textOf = [] (int index) { return [index] (float value, int) { return parameterText (index, value); }; };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { inputGainId, 1 }, "INPUT GAIN", juce::NormalisableRange<float> (-24.0f, 24.0f, 0.1f), 0.0f,
        juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (
            [] (float value, int) { return juce::String (value, 1) + "db"; })));

    for (int index = 0; index < masteringParameterCount; ++index)
    {
        const juce::ParameterID id { idOf (index), 1 };
        const auto value = defaults[(size_t) index];
        if (index == MasteringParameter::truePeak)
            layout.add (std::make_unique<juce::AudioParameterBool> (id, names[index], value > 0.5f));
        else if (index == MasteringParameter::ceiling)
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, names[index], juce::NormalisableRange<float> (-6.0f, 0.0f, 0.01f),
                                                                     value,
                                                                     juce::AudioParameterFloatAttributes().withStringFromValueFunction (textOf (index))));
        else
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, names[index], juce::NormalisableRange<float> (0.0f, 1.0f, knobStep (index)),
                                                                     value,
                                                                     juce::AudioParameterFloatAttributes().withStringFromValueFunction (textOf (index))));
    }
    return layout;
}
}
