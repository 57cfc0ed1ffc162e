#pragma once

#include "engine/parameters/MasteringParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plugin's automatable parameters: INPUT GAIN in place of the loaded
// track's normalisation, then the twelve mastering parameters under the
// names the presets file uses. A host sees each in the units its knob's
// labels read (hertz, dB, per cent, times, milliseconds; QUALITY by name),
// so its own views show proper ranges; the engine's values are a straight
// line from those, so a host's normalised automation is what it always was.
namespace PluginParameters
{
inline const juce::String inputGainId = "inputGain";
// OVERSAMPLING: Off, 2x or 4x, as a choice's index. It changes the latency,
// so it is set, not automated.
inline const juce::String oversamplingId = "oversampling";
int oversamplingFactorOf (float choiceIndex);

// Stored in a project, so never renamed: new parameters only join.
juce::String idOf (int masteringIndex);

// The unit a host shows beside a mastering parameter's value, if it has one.
juce::String unitOf (int masteringIndex);

// A mastering parameter's value as the host sees it, from the engine's, and back.
float hostValueOf (int masteringIndex, float engineValue);
float engineValueOf (int masteringIndex, float hostValue);

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
}
