#pragma once

#include "shared/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <vector>

// A named set of the twelve mastering parameters, in their index order.
struct Preset
{
    juce::String name;
    juce::String version;
    bool isProtected = false;
    float lowCut = 0.0f;
    float lowGain = 0.0f;
    float bodyGain = 0.0f;
    float clarity = 0.0f;
    float brightness = 0.0f;
    float loudness = 0.0f;
    float compression = 0.0f;
    float quality = 0.0f;
    float lowCutStereo = 0.0f;
    float loudnessRelease = 0.0f;
    float ceiling = -0.33f;
    bool truePeak = false;
};

// The presets a program offers, in the presets file's order; the count is
// kept equal to the list's size.
struct PresetList
{
    int presetCount = 0;
    std::vector<Preset> presets;
};

// The numeric fields in parameter order, each stored under its parameter's
// name and kept in its range; truePeak, the one switch, follows them.
struct PresetValueField
{
    MasteringParameter::Index parameter;
    float Preset::*field;

    const char* tag() const { return parameterSpec (parameter).name; }
    float low() const { return parameterSpec (parameter).low; }
    float high() const { return parameterSpec (parameter).high; }
};

inline constexpr PresetValueField presetValueFields[] = {
    { MasteringParameter::lowCut, &Preset::lowCut },
    { MasteringParameter::lowGain, &Preset::lowGain },
    { MasteringParameter::bodyGain, &Preset::bodyGain },
    { MasteringParameter::clarity, &Preset::clarity },
    { MasteringParameter::brightness, &Preset::brightness },
    { MasteringParameter::loudness, &Preset::loudness },
    { MasteringParameter::compression, &Preset::compression },
    { MasteringParameter::quality, &Preset::quality },
    { MasteringParameter::lowCutStereo, &Preset::lowCutStereo },
    { MasteringParameter::loudnessRelease, &Preset::loudnessRelease },
    { MasteringParameter::ceiling, &Preset::ceiling },
};
