/*
 * Both directions walk presetValueFields with a running index, so that list must stay in parameter
 * order. True peak is handled apart: stored as 1 or 0, and read back as on above 0.5.
 */
#include "PresetParameters.h"

ParameterSet presetParameters (const Preset& preset)
{
    ParameterSet values {};
    size_t index = 0;
    for (const auto& named : presetValueFields)
        values[index++] = preset.*named.field;
    values[MasteringParameter::truePeak] = preset.truePeak ? 1.0f : 0.0f;
    return values;
}

Preset presetFromParameters (const juce::String& name, const juce::String& version, const ParameterSet& values)
{
    Preset preset;
    preset.name = name;
    preset.version = version;
    size_t index = 0;
    for (const auto& named : presetValueFields)
        preset.*named.field = values[index++];
    preset.truePeak = values[MasteringParameter::truePeak] > 0.5f;
    return preset;
}
