#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A host hands the plugin whatever its project file holds. The state is
// read as JUCE stores it (a tag and a length before the XML text), bounded
// in size and depth before it is parsed; null when it cannot be read.
std::unique_ptr<juce::XmlElement> readPluginState (const void* data, int sizeInBytes);

// Sets every parameter from the PARAM children of `state`: the stored value
// where it is a finite number in the parameter's range, the default
// otherwise (a parameter a newer version added, a damaged value).
void applyPluginState (const juce::XmlElement& state, const juce::Array<juce::AudioProcessorParameter*>& parameters);
