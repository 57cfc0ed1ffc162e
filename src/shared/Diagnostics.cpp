/*
 * Passes diagnostic lines to one replaceable sink, standard output until another is set; an empty
 * sink drops them, since writeDiagnosticLine tests it first.
 */
#include "Diagnostics.h"

#include <iostream>

namespace
{
DiagnosticSink& currentSink()
{
    static DiagnosticSink sink = standardOutputSink();
    return sink;
}
}

DiagnosticSink standardOutputSink()
{
    return [] (const std::string& line) { std::cout << line << std::endl; };
}

void setDiagnosticSink (DiagnosticSink sink)
{
    currentSink() = std::move (sink);
}

void writeDiagnosticLine (const std::string& line)
{
    if (auto& sink = currentSink())
        sink (line);
}
