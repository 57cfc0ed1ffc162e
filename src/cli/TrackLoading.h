#pragma once

#include "engine/ProcessorTypeI.h"

#include <optional>
#include <string>

// A path from the command line, relative to the working folder.
juce::File fileFromArgument (const std::string& path);

// Loads `path` as the app would, printing what the load had to mend on
// standard error. Gives the reason when nothing could be loaded.
std::optional<std::string> loadTrack (ProcessorTypeI& processor, const std::string& path);
