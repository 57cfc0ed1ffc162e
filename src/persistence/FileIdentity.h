#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Whether two paths name one file. Compared by device and inode, so a second
// path through a link, a bind mount, a hard link or another case on a
// case-insensitive share is seen for what it is. False when either is missing.
bool isSameFile (const juce::File& first, const juce::File& second);

// The file a chain of symbolic links ends at; the path itself when it is no
// link. Nothing when the chain is broken (a link to a missing file, say to
// a synced folder not mounted yet) or loops.
std::optional<juce::File> followLinks (const juce::File& file);

// Whether `file` is a symbolic link whose chain ends at nothing.
bool isDanglingLink (const juce::File& file);
