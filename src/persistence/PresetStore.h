#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class IProcessor;
class ProcessorTypeI;

// The processor's preset list and its file. Message thread only.

// Fills the list from the presets file, first writing the factory set when
// there is no file.
void loadPresets (std::shared_ptr<ProcessorTypeI> processor);

// Rewrites the whole file from the list. False when the old file was kept;
// the list in memory keeps its changes either way.
bool writePresets (IProcessor& processor);

// Appends an unprotected preset holding the current mastering parameters and
// rewrites the file. Gives the new preset's index.
int addPreset (IProcessor& processor, const juce::String& name);

// Removes preset `index` and rewrites the file; a protected preset is never
// removed. False when nothing was removed.
bool erasePreset (IProcessor& processor, int index);
