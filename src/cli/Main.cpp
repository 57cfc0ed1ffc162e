#include "AnalyzeCommand.h"
#include "CommandLine.h"
#include "MasterCommand.h"
#include "StandardStreams.h"
#include "shared/Version.h"

#include <csignal>
#include <iostream>
#include <malloc.h>

namespace
{
std::atomic<bool> interrupted { false };

// Ctrl-C, a termination request or a closed terminal cancel the run at any
// stage, writing included: the command exits without writing anything.
void onInterrupt (int)
{
    interrupted = true;
}

void catchInterruptions()
{
    for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
        std::signal (signal, onInterrupt);
    // Past a file size limit, writing fails with a reason instead of ending the process.
    std::signal (SIGXFSZ, SIG_IGN);
}
}

namespace
{
int run (int argc, char** argv)
{
    // One heap for every thread: each further heap reserves 64 MB of
    // address space, which under a limit (ulimit -v) made whether a job fits
    // depend on which thread allocated first. The threads allocate little.
    mallopt (M_ARENA_MAX, 1);

    const auto [request, error] = CommandLine::parse (std::vector<std::string> (argv + 1, argv + argc));
    if (! request)
    {
        std::cerr << "velmora-cli: " << error << "\n\n" << usageText;
        return 2;
    }

    switch (request->command)
    {
        case CommandLine::Command::help:
            std::cout << usageText;
            return 0;
        case CommandLine::Command::masterHelp:
            std::cout << masterUsageText;
            return 0;
        case CommandLine::Command::analyzeHelp:
            std::cout << analyzeUsageText;
            return 0;
        case CommandLine::Command::version:
            std::cout << "velmora-cli " << applicationVersion << "\n";
            return 0;
        case CommandLine::Command::presets:
            return runPresetsCommand();
        case CommandLine::Command::master:
            catchInterruptions();
            return runMasterCommand (request->master, interrupted);
        case CommandLine::Command::analyze:
            catchInterruptions();
            return runAnalyzeCommand (request->analyze, interrupted);
    }
    return 2;
}
}

int main (int argc, char** argv)
{
    keepClosedStandardStreamsClosed();
    return statusAfterStandardOutput (run (argc, argv));
}
