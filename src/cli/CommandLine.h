#pragma once

#include "engine/processor/MasteringOptions.h"
#include "engine/track/TrackWriter.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What `velmora-cli master` was asked to do, as given on the command line.
struct MasterOptions
{
    std::vector<std::string> inputs;
    std::string output;       // -o: the one input into this file
    std::string outputFolder; // -O: each input into this folder as NAME.velmora.EXT
    std::optional<std::string> presetName;
    std::vector<std::pair<int, float>> parameterOverrides; // index, stored value
    double targetSampleRate = 0.0;                          // 0: the track's own rate
    ExportSettings exportSettings;
    std::optional<std::pair<double, double>> selection;     // fractions of the track
    std::optional<double> targetLufs;                      // the written file's integrated loudness
    bool albumGain = false;                                 // the loudest input to targetLufs, the others as far under it as they are
    std::optional<std::string> reference;                  // each input is mastered to it
    int oversampling = 1;
    MasteringOptions::TruePeakMode truePeakMode = MasteringOptions::TruePeakMode::scale;
    std::optional<bool> removeDcOffset;                     // none: as the clean options imply
    bool codecSafe = false;                                  // a lossy file turned down until it decodes under the ceiling
    bool quiet = false;
    bool verbose = false;
};

// What `velmora-cli analyze` was asked to do.
struct AnalyzeOptions
{
    std::vector<std::string> inputs;
    std::optional<std::string> reference;                  // each input is compared with it
    bool json = false;
    bool quiet = false;
};

struct CommandLine
{
    enum class Command
    {
        help,
        masterHelp,
        analyzeHelp,
        version,
        presets,
        master,
        analyze
    };

    Command command = Command::help;
    MasterOptions master;
    AnalyzeOptions analyze;

    // Gives the request, or a one-line usage error.
    static std::pair<std::optional<CommandLine>, std::string> parse (const std::vector<std::string>& arguments);
};

extern const std::string usageText, masterUsageText, analyzeUsageText;

// What a command's arguments parse to: the request, or a one-line usage error.
using ParsedCommandLine = std::pair<std::optional<CommandLine>, std::string>;
ParsedCommandLine usageError (std::string message);
// A request that is only the command, such as a help text.
ParsedCommandLine commandOnly (CommandLine::Command command);
