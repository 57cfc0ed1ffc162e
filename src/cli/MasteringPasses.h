#pragma once

#include "ProgressDisplay.h"
#include "engine/parameters/MasteringParameters.h"
#include "engine/processor/ProcessorTypeI.h"

#include <atomic>
#include <optional>
#include <string>

struct MasteringPasses
{
    IProcessor::BufferPtr track; // null when no job finished
    int passes = 0;
    std::optional<std::string> shortfall; // why the target was not reached
};

// Masters the loaded track at `parameters`, bringing the processed range to
// the target loudness when there is one, as the engine's job does for the
// app. Stops as soon as `interrupted` turns true.
MasteringPasses masterTowards (std::optional<double> targetLufs, const std::shared_ptr<ProcessorTypeI>& processor,
                               const ParameterSet& parameters, const std::atomic<bool>& interrupted, ProgressDisplay& progress);
