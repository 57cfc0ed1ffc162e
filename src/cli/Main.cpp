#include "CommandLine.h"
#include "MasterCommand.h"
#include "engine/Version.h"

#include <csignal>
#include <iostream>

namespace
{
std::atomic<bool> interrupted { false };

// Ctrl-C cancels the running job; the job's thread winds down and the
// command exits without writing.
void onInterrupt (int)
{
    interrupted = true;
}
}

int main (int argc, char** argv)
{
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
        case CommandLine::Command::version:
            std::cout << "velmora-cli " << applicationVersion << "\n";
            return 0;
        case CommandLine::Command::presets:
            return runPresetsCommand();
        case CommandLine::Command::master:
            std::signal (SIGINT, onInterrupt);
            std::signal (SIGTERM, onInterrupt);
            return runMasterCommand (request->master, interrupted);
    }
    return 2;
}
