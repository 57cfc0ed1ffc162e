#pragma once

#include "engine/processor/ProcessorTypeI.h"

#include <atomic>
#include <optional>
#include <string>

// Loads `path` for mastering as the app would, printing what the load had
// to mend and what mastering will do about it on standard error;
// `interrupted` stops it. Gives the reason when nothing could be loaded.
std::optional<std::string> loadTrack (ProcessorTypeI& processor, const std::string& path, const std::atomic<bool>& interrupted);
