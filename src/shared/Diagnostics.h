#pragma once

#include <functional>
#include <string>

// Diagnostic lines have no levels or timestamps. The app sends them to
// standard output; the command-line tool may send them elsewhere or drop
// them. Set the sink once, before any worker runs.
using DiagnosticSink = std::function<void (const std::string& line)>;

DiagnosticSink standardOutputSink();
void setDiagnosticSink (DiagnosticSink sink);
void writeDiagnosticLine (const std::string& line);
