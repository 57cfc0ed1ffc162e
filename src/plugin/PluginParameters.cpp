#include "PluginParameters.h"

#include "engine/parameters/ControlValues.h"
#include "engine/parameters/ParameterText.h"
#include "persistence/PresetText.h"

#include <memory>

namespace PluginParameters
{
namespace
{
// The knobs' labels read "3.0db"; a host's list reads "3.0 dB".
juce::String hostText (int index, float value)
{
    const auto text = parameterText (index, value);
    for (const auto* unit : { "db", "hz", "ms", "%" })
        if (text.endsWith (unit))
            return text.dropLastCharacters ((int) strlen (unit)) + " " + unitOf (index);
    return text;
}
}

juce::String unitOf (int masteringIndex)
{
    switch (masteringIndex)
    {
        case MasteringParameter::lowCut:
        case MasteringParameter::lowCutStereo: return "Hz";
        case MasteringParameter::lowGain:
        case MasteringParameter::bodyGain:
        case MasteringParameter::brightness:
        case MasteringParameter::loudness:
        case MasteringParameter::ceiling: return "dB";
        case MasteringParameter::clarity: return "%";
        case MasteringParameter::loudnessRelease: return "ms";
        default: return {};
    }
}

juce::String idOf (int masteringIndex)
{
    return juce::String (std::string (masteringParameterName (masteringIndex)));
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    static const char* const names[] = { "LOW FREQ CUT", "SUB ENHANCE", "BODY LEVEL", "CLARITY", "BRIGHTNESS", "LOUDNESS", "COMPRESSION",
                                         "QUALITY", "MONO BASS FREQ", "LOUDNESS RELEASE", "CEILING", "TRUE PEAK" };
    const auto defaults = controlParameters (factoryPresets().front());
    const auto attributes = [] (int index)
    {
        return juce::AudioParameterFloatAttributes().withLabel (unitOf (index)).withStringFromValueFunction (
            [index] (float value, int) { return hostText (index, value); });
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { inputGainId, 1 }, "INPUT GAIN", juce::NormalisableRange<float> (-24.0f, 24.0f, 0.1f), 0.0f,
        juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (
            [] (float value, int) { return juce::String (value, 1) + " dB"; })));

    for (int index = 0; index < masteringParameterCount; ++index)
    {
        const juce::ParameterID id { idOf (index), 1 };
        const auto value = defaults[(size_t) index];
        if (index == MasteringParameter::truePeak)
            layout.add (std::make_unique<juce::AudioParameterBool> (id, names[index], value > 0.5f));
        else if (index == MasteringParameter::ceiling)
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, names[index], juce::NormalisableRange<float> (-6.0f, 0.0f, 0.01f),
                                                                     value, attributes (index)));
        else
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, names[index], juce::NormalisableRange<float> (0.0f, 1.0f, knobStep (index)),
                                                                     value, attributes (index)));
    }
    return layout;
}
}
