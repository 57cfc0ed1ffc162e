/*
 * Translates mastering values between the engine's scale and the one a host sees, and builds the
 * parameter layout from the same table of specs. The kind of a parameter decides its path:
 * decibels and toggles pass unchanged, choices become an index, and knobs become the number on
 * their labels. The two conversions have to stay inverses of each other, since defaults and
 * presets go out through one and each audio block comes back through the other.
 */
#include "PluginParameters.h"

#include "engine/parameters/ControlValues.h"
#include "engine/parameters/ParameterText.h"
#include "persistence/PresetText.h"

#include <memory>

namespace PluginParameters
{
namespace
{
using Kind = ParameterSpec::Kind;

Kind kindOf (int index)
{
    return parameterSpec (index).kind;
}

bool keepsEngineValue (int index)
{
    return kindOf (index) == Kind::decibels || kindOf (index) == Kind::toggle;
}

juce::StringArray choiceNames (int index)
{
    juce::StringArray names;
    for (const auto& label : parameterSpec (index).labels)
        names.add (label);
    return names;
}
}

juce::String idOf (int masteringIndex)
{
    return juce::String (std::string (masteringParameterName (masteringIndex)));
}

juce::String unitOf (int masteringIndex)
{
    return parameterSpec (masteringIndex).hostUnit;
}

float hostValueOf (int index, float engineValue)
{
    if (keepsEngineValue (index))
        return engineValue;
    if (kindOf (index) == Kind::choice)
        return (float) juce::roundToInt (engineValue * (float) parameterSpec (index).lastChoice());
    return (float) parameterDisplayValue (index, engineValue);
}

float engineValueOf (int index, float hostValue)
{
    if (keepsEngineValue (index))
        return hostValue;
    if (kindOf (index) == Kind::choice)
        return hostValue / (float) parameterSpec (index).lastChoice();
    // The knob's own grid, so that a value read back is the app's to the bit.
    const auto offset = parameterDisplayValue (index, 0.0f);
    // Two points are enough because the display value is taken to be a straight line over the
    // knob's travel. If it ran from 20 to 120, a host value of 70 would give (70 - 20) / 100 = 0.5
    // before it is put on the grid.
    const auto scale = parameterDisplayValue (index, 1.0f) - offset;
    return quantiseKnobPosition ((float) (((double) hostValue - offset) / scale), knobStep (index));
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    // The first factory preset supplies the defaults, so the list of presets must not be empty.
    const auto defaults = controlParameters (factoryPresets().front());
    // Text for the host is made from the engine's value. Text typed in loses all but signs, points
    // and digits, so "-6.5 dB" is read as -6.5.
    const auto attributes = [] (int index)
    {
        return juce::AudioParameterFloatAttributes()
            .withLabel (unitOf (index))
            .withStringFromValueFunction ([index] (float value, int) { return parameterHostText (index, engineValueOf (index, value)); })
            .withValueFromStringFunction ([] (const juce::String& text) { return text.retainCharacters ("+-.0123456789").getFloatValue(); });
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { inputGainId, 1 }, "INPUT GAIN", juce::NormalisableRange<float> (-24.0f, 24.0f, 0.1f), 0.0f,
        juce::AudioParameterFloatAttributes().withLabel ("dB").withStringFromValueFunction (
            [] (float value, int) { return juce::String (value, 1) + " dB"; })));

    for (int index = 0; index < masteringParameterCount; ++index)
    {
        const auto& spec = parameterSpec (index);
        // The 1 is JUCE's version hint for the parameter, not part of the stored id.
        const juce::ParameterID id { idOf (index), 1 };
        const auto value = hostValueOf (index, defaults[(size_t) index]);
        switch (spec.kind)
        {
            case Kind::toggle: layout.add (std::make_unique<juce::AudioParameterBool> (id, spec.title, value > 0.5f)); break;
            case Kind::choice:
                // The cast loses nothing, as hostValueOf has already rounded a choice to a whole
                // index.
                layout.add (std::make_unique<juce::AudioParameterChoice> (id, spec.title, choiceNames (index), (int) value));
                break;
            case Kind::decibels:
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, spec.title, juce::NormalisableRange<float> (spec.low, spec.high, (float) spec.step), value, attributes (index)));
                break;
            case Kind::knob:
            {
                const auto lowest = hostValueOf (index, spec.low), highest = hostValueOf (index, spec.high);
                // The knob's step is a share of its travel, so it is scaled to the host's range: a
                // step of 0.01 over a span of 200 becomes 2.
                const auto step = knobStep (index) * (highest - lowest);
                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    id, spec.title, juce::NormalisableRange<float> (lowest, highest, step), value, attributes (index)));
                break;
            }
        }
    }
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { oversamplingId, 1 }, "OVERSAMPLING",
                                                              juce::StringArray { "Off", "2x", "4x" }, 0,
                                                              juce::AudioParameterChoiceAttributes().withAutomatable (false)));
    return layout;
}

int oversamplingFactorOf (float choiceIndex)
{
    // Index 0, 1 or 2 gives a factor of 1, 2 or 4. The raw value is a float, so it is rounded
    // before the shift, and the clamp keeps the shift in range.
    return 1 << std::clamp ((int) std::lround (choiceIndex), 0, 2);
}
}
