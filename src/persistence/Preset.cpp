/*
 * Copies a preset's values to and from an indexed parameter set by walking presetValueFields, so
 * that table's order must match the parameter indices.
 */
#include "Preset.h"

ParameterSet Preset::toParameters() const
{
    ParameterSet values {};
    size_t index = 0;
    for (const auto& named : presetValueFields)
        values[index++] = this->*named.field;
    values[MasteringParameter::truePeak] = truePeak ? 1.0f : 0.0f;
    return values;
}

Preset Preset::fromParameters (const juce::String& name, const juce::String& version, const ParameterSet& values)
{
    Preset preset;
    preset.name = name;
    preset.version = version;
    size_t index = 0;
    for (const auto& named : presetValueFields)
        preset.*named.field = values[index++];
    // Anything above 0.5 reads as on; exactly 0.5 is off.
    preset.truePeak = values[MasteringParameter::truePeak] > 0.5f;
    return preset;
}
