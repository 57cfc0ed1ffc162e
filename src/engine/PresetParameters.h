#pragma once

#include "MasteringParameters.h"
#include "persistence/Preset.h"

// A preset's values in parameter order, and back.
ParameterSet presetParameters (const Preset& preset);
Preset presetFromParameters (const juce::String& name, const juce::String& version, const ParameterSet& values);
