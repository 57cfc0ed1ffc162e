#pragma once

#include "MasteringParameters.h"
#include "persistence/Preset.h"

// A preset's values in parameter order, and back.
ParameterSet presetParameters (const Preset& preset);
// The version a preset saved from the controls carries.
inline constexpr const char* savedPresetVersion = "2.1.1";

Preset presetFromParameters (const juce::String& name, const juce::String& version, const ParameterSet& values);
