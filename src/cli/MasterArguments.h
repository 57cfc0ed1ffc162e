#pragma once

#include "CommandLine.h"

// The arguments after "master": the request, or a one-line usage error.
ParsedCommandLine parseMasterArguments (const std::vector<std::string>& arguments);
