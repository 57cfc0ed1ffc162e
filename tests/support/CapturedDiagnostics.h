#pragma once

#include "shared/Diagnostics.h"

#include <string>
#include <vector>

// Collects diagnostic lines instead of printing them, for the life of the object.
class CapturedDiagnostics
{
public:
    CapturedDiagnostics() { setDiagnosticSink ([this] (const std::string& line) { lines.push_back (line); }); }
    ~CapturedDiagnostics() { setDiagnosticSink (standardOutputSink()); }

    CapturedDiagnostics (const CapturedDiagnostics&) = delete;
    CapturedDiagnostics& operator= (const CapturedDiagnostics&) = delete;

    std::vector<std::string> lines;
};
