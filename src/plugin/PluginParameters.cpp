#include "PluginParameters.h"

#include "engine/parameters/ControlValues.h"
#include "engine/parameters/ParameterText.h"
#include "persistence/PresetText.h"

#include <memory>

namespace PluginParameters
{
namespace
{
const juce::StringArray qualityNames { "Fast", "Low", "Med", "High", "Best" };

bool keepsEngineValue (int index)
{
    return index == MasteringParameter::ceiling || index == MasteringParameter::truePeak;
}

// The knobs' labels read "3.0db"; a host's list reads "3.0 dB".
juce::String hostText (int index, float hostValue)
{
    const auto text = parameterText (index, engineValueOf (index, hostValue));
    for (const auto* unit : { "db", "hz", "ms", "%" })
        if (text.endsWith (unit))
            return text.dropLastCharacters ((int) strlen (unit)) + " " + unitOf (index);
    return text;
}
}

juce::String idOf (int masteringIndex)
{
    return juce::String (std::string (masteringParameterName (masteringIndex)));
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

float hostValueOf (int index, float engineValue)
{
    if (keepsEngineValue (index))
        return engineValue;
    if (index == MasteringParameter::quality)
        return (float) juce::roundToInt (engineValue * 4.0f);
    return (float) parameterDisplayValue (index, engineValue);
}

float engineValueOf (int index, float hostValue)
{
    if (keepsEngineValue (index))
        return hostValue;
    if (index == MasteringParameter::quality)
        return hostValue / 4.0f;
    // The knob's own grid, so that a value read back is the app's to the bit.
    const auto offset = parameterDisplayValue (index, 0.0f);
    const auto scale = parameterDisplayValue (index, 1.0f) - offset;
    return quantiseKnobPosition ((float) (((double) hostValue - offset) / scale), knobStep (index));
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    static const char* const names[] = { "LOW FREQ CUT", "SUB ENHANCE", "BODY LEVEL", "CLARITY", "BRIGHTNESS", "LOUDNESS", "COMPRESSION",
                                         "QUALITY", "MONO BASS FREQ", "LOUDNESS RELEASE", "CEILING", "TRUE PEAK" };
    const auto defaults = controlParameters (factoryPresets().front());
    const auto attributes = [] (int index)
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel (unitOf (index))
            .withStringFromValueFunction ([index] (float value, int) { return hostText (index, value); })
            .withValueFromStringFunction ([] (const juce::String& text) { return text.retainCharacters ("+-.0123456789").getFloatValue(); });
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { inputGainId, 1 }, "INPUT GAIN", juce::NormalisableRange<float> (-24.0f, 24.0f, 0.1f), 0.0f,
        juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (
            [] (float value, int) { return juce::String (value, 1) + " dB"; })));

    for (int index = 0; index < masteringParameterCount; ++index)
    {
        const juce::ParameterID id { idOf (index), 1 };
        const auto value = hostValueOf (index, defaults[(size_t) index]);
        if (index == MasteringParameter::truePeak)
            layout.add (std::make_unique<juce::AudioParameterBool> (id, names[index], value > 0.5f));
        else if (index == MasteringParameter::quality)
            layout.add (std::make_unique<juce::AudioParameterChoice> (id, names[index], qualityNames, (int) value));
        else if (index == MasteringParameter::ceiling)
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, names[index], juce::NormalisableRange<float> (-6.0f, 0.0f, 0.01f),
                                                                     value, attributes (index)));
        else
        {
            const auto lowest = hostValueOf (index, 0.0f), highest = hostValueOf (index, 1.0f);
            const auto step = knobStep (index) * (highest - lowest);
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, names[index], juce::NormalisableRange<float> (lowest, highest, step),
                                                                     value, attributes (index)));
        }
    }
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { oversamplingId, 1 }, "OVERSAMPLING",
                                                              juce::StringArray { "Off", "2x", "4x" }, 0,
                                                              juce::AudioParameterChoiceAttributes().withAutomatable (false)));
    return layout;
}

int oversamplingFactorOf (float choiceIndex)
{
    return 1 << std::clamp ((int) std::lround (choiceIndex), 0, 2);
}
}
