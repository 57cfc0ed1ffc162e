#pragma once

#include "Preset.h"

#include <optional>
#include <vector>

// The text form of presets, as stored in the presets file.

// General notation, at most six significant digits, no trailing zeros
// (0.5, 0.73, -0.3, 1, 0.001), whatever the locale.
juce::String formatPresetNumber (float value);

// One "<preset>…</preset>" element on a single line.
juce::String presetElement (const Preset& preset);

// The whole file: one preset per line between the "<xml>" and "<presets>" lines.
juce::String presetListText (const std::vector<Preset>& presets);

// The built-in set, in list order, all protected.
const std::vector<Preset>& factoryPresets();

// The text written on first start: the factory set on one line.
juce::String factoryPresetText();

// The presets of a presets file's text; nothing, with `problem` saying why,
// when the text does not parse or has no "presets" element.
std::optional<std::vector<Preset>> parsePresetList (const juce::String& text, juce::String& problem);
