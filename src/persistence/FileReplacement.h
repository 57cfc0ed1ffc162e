#pragma once

#include <juce_core/juce_core.h>

// Replaces a file's contents so that a crash, a full disk or a write error
// leaves either the old file or the new one, never a partial or missing one:
// the bytes go to a temporary file beside it, which is renamed over it once
// complete. False when the old file was left as it was.
// An existing target keeps its permission bits.
bool replaceFileContents (const juce::File& target, const juce::MemoryBlock& bytes);
bool replaceFileContents (const juce::File& target, const juce::String& text);

// A plain file: not a folder, device node, pipe or socket.
bool isRegularFile (const juce::File& file);
