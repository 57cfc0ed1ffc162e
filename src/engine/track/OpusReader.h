#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// An Ogg Opus file as a reader: at 48 kHz, as Opus decodes, the stream's
// pre-skip and end trimming applied, so it holds exactly what was encoded.
// Null when the file is no Opus stream.
std::unique_ptr<juce::AudioFormatReader> openOpusReader (const juce::File& file);
