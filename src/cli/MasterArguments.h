#pragma once

#include "CommandLine.h"

// The arguments after "master": the request, or a one-line usage error.
std::pair<std::optional<CommandLine>, std::string> parseMasterArguments (const std::vector<std::string>& arguments);
