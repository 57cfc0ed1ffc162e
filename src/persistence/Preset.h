#pragma once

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

// The numeric fields with their stored tags and ranges, in parameter order;
// truePeak, the one switch, follows them.
struct PresetValueField
{
    const char* tag;
    float Preset::*field;
    float low = 0.0f, high = 1.0f;
};

inline constexpr PresetValueField presetValueFields[] = {
    { "lowCut", &Preset::lowCut },
    { "lowGain", &Preset::lowGain },
    { "bodyGain", &Preset::bodyGain },
    { "clarity", &Preset::clarity },
    { "brightness", &Preset::brightness },
    { "loudness", &Preset::loudness },
    { "compression", &Preset::compression },
    { "quality", &Preset::quality },
    { "lowCutStereo", &Preset::lowCutStereo },
    { "loudnessRelease", &Preset::loudnessRelease },
    { "ceiling", &Preset::ceiling, -6.0f, 0.0f },
};
