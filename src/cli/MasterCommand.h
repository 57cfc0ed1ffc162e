#pragma once

#include "CommandLine.h"

#include <atomic>

// Loads, masters and exports one track with the engine the app uses.
// `interrupted` is polled while the job runs; once set, the job is
// cancelled and nothing is written. Gives the exit status.
int runMasterCommand (const MasterOptions& options, const std::atomic<bool>& interrupted);

// Prints the preset list, one preset a line. Gives the exit status.
int runPresetsCommand();
