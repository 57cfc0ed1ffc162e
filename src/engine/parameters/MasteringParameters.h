#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <string_view>

// The twelve values the controls write and the chains read. Each element is
// read and written whole, from any thread, without a lock.
namespace MasteringParameter
{
enum Index : int
{
    lowCut,
    lowGain,
    bodyGain,
    clarity,
    brightness,
    loudness,
    compression,
    quality,
    lowCutStereo,
    loudnessRelease,
    ceiling,
    truePeak,
    count
};
}

inline constexpr int masteringParameterCount = MasteringParameter::count;

using ParameterSet = std::array<float, masteringParameterCount>;

extern std::array<std::atomic<float>, masteringParameterCount> masteringParameters;

// One consistent copy, as a job takes it at its start.
ParameterSet readMasteringParameters();
void writeMasteringParameters (const ParameterSet& values);

std::string_view masteringParameterName (int index);
std::optional<int> findMasteringParameter (std::string_view name);
