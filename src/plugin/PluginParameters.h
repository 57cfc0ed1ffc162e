#pragma once

#include "engine/parameters/MasteringParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plugin's automatable parameters: INPUT GAIN in place of the loaded
// track's normalisation, then the twelve mastering parameters under the
// names the presets file uses, with the app's ranges, steps and texts.
namespace PluginParameters
{
inline const juce::String inputGainId = "inputGain";

// The unit a host shows beside a mastering parameter's value, if it has one.
juce::String unitOf (int masteringIndex);

// Stored in a project, so never renamed: new parameters only join.
juce::String idOf (int masteringIndex);

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
}
