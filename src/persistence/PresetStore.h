#pragma once

#include "Preset.h"

#include <juce_core/juce_core.h>

#include <vector>

// The preset list and its file. Message thread only.
//
// Several running instances share the file: every change re-reads it under
// an exclusive lock and applies only itself to what it finds there, so no
// instance erases another's presets. A file that was not read whole is
// never written over.

// Fills the list from the presets file, first writing the factory set when
// there is no file. A link to nothing where the file should be is reported
// and left alone; the factory set then serves from memory.
void loadPresets (PresetList& list);

// Why changes to the presets cannot be stored, or empty when they can.
juce::String whyPresetsCannotBeStored();

// Writes `presets` as the whole file; the reason when the old file was kept.
juce::Result writePresets (const std::vector<Preset>& presets);

// What became of a change: stored, with the preset's index in the list as
// the file now has it (the list then shows the file), or not,
// with the reason as a sentence, the list left as it was.
struct PresetChange
{
    bool stored = false;
    int index = -1;
    juce::String problem;
};

// Appends `added`, stored as the user's own (unprotected) preset.
PresetChange addPreset (PresetList& list, Preset added);

// Removes preset `index`; a protected preset is never removed.
PresetChange erasePreset (PresetList& list, int index);
