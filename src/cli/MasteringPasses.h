#pragma once

#include "ProgressDisplay.h"
#include "engine/parameters/MasteringParameters.h"
#include "engine/processor/ProcessorTypeI.h"

#include <atomic>
#include <optional>
#include <string>

// The processed range of `track` alone, sharing its samples: what the
// command line measures and writes, a selection without the silence around it.
juce::AudioBuffer<float> processedRange (const IProcessor& processor, IProcessor::Buffer& track);

struct MasteringPasses
{
    IProcessor::BufferPtr track; // null when no job finished
    float gain = 1.0f;           // to apply to the processed range before writing
    int passes = 0;
    std::optional<std::string> shortfall; // why the target was not reached
};

// Masters the loaded track at `parameters`. With a target loudness, the
// processed range is brought to it: a louder master is turned down by the
// gain (exact, as the ceiling stage is linear); a quieter one is mastered
// again with the least LOUDNESS drive that reaches the target, found by
// bisection, then turned down onto it. Where even the full drive falls
// short, the full drive's master is kept and `shortfall` says by how much.
// Stops as soon as `interrupted` turns true.
MasteringPasses masterTowards (std::optional<double> targetLufs, const std::shared_ptr<ProcessorTypeI>& processor,
                               ParameterSet parameters, const std::atomic<bool>& interrupted, ProgressDisplay& progress);
