#pragma once

#include "engine/processor/ProcessorTypeI.h"

#include <atomic>
#include <optional>
#include <string>

// What the track is loaded for: measuring it needs no word on what
// mastering would do to it.
enum class LoadPurpose
{
    analysis,
    mastering
};

// Loads `path` as the app would, printing what the load had to mend on
// standard error; `interrupted` stops it. Gives the reason when nothing
// could be loaded.
std::optional<std::string> loadTrack (ProcessorTypeI& processor, const std::string& path, LoadPurpose purpose,
                                      const std::atomic<bool>& interrupted);
