#pragma once

#include "shared/ParameterTable.h"

#include <array>
#include <atomic>
#include <optional>
#include <string_view>

// The twelve values the controls write and the chains read. Each element is
// read and written whole, from any thread, without a lock.
using ParameterSet = std::array<float, masteringParameterCount>;

extern std::array<std::atomic<float>, masteringParameterCount> masteringParameters;

// A copy of the twelve, as a job takes it at its start and the realtime
// chain at each block. Each is read whole; a change made while they are read
// may show in part, until the next read.
ParameterSet readMasteringParameters();
void writeMasteringParameters (const ParameterSet& values);

std::string_view masteringParameterName (int index);
std::optional<int> findMasteringParameter (std::string_view name);
