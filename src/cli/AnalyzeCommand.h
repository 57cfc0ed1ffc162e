#pragma once

#include "CommandLine.h"

#include <atomic>

// Measures each file: a row of text each, or one JSON array. A file that
// cannot be read is reported on standard error and the rest go on. Gives
// the exit status: 1 if any file failed, 130 when interrupted.
int runAnalyzeCommand (const AnalyzeOptions& options, const std::atomic<bool>& interrupted);
