#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// A host hands the plugin whatever its project file holds. The state is
// read as JUCE stores it (a tag and a length before the XML text), bounded
// in size and depth before it is parsed; null when it cannot be read.
std::unique_ptr<juce::XmlElement> readPluginState (const void* data, int sizeInBytes);

// Rewrites each PARAM child's value that is a finite number as `convert`
// (parameter id, value) gives it: states of an earlier form.
void convertStoredValues (juce::XmlElement& state, const std::function<double (const juce::String&, double)>& convert);

// Sets every parameter from the PARAM children of `state`: the stored value
// where it is a finite number in the parameter's range, the default
// otherwise (a parameter a newer version added, a damaged value).
void applyPluginState (const juce::XmlElement& state, const juce::Array<juce::AudioProcessorParameter*>& parameters);
