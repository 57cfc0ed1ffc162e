/*
 * Turns the argument list into a request or a one-line usage error, and builds the usage texts.
 * The first argument alone picks the command: master and analyze get the whole list for their own
 * parsers, and the other commands are settled here. The result is a pair of which one half counts:
 * without a request, the message says why. File names are kept as plain text and nothing is
 * opened, so a missing file shows up only when the command runs.
 */
#include "CommandLine.h"

#include "MasterArguments.h"

namespace
{
// The pieces are shared by the general text and the help of each command, so a changed line
// changes in both.
const std::string masterLines = "  velmora-cli master INPUT -o OUTPUT [options]     master INPUT into OUTPUT\n"
                                "  velmora-cli master INPUT... -O FOLDER [options]  master each INPUT into FOLDER as NAME.velmora.EXT\n";
const std::string analyzeLine = "  velmora-cli analyze FILE... [--json] [--quiet]   loudness (EBU R128), true and sample peak of each\n"
                                "  velmora-cli analyze --reference REF FILE...      the same, and how far each is from REF\n";
// Only text: the defaults and ranges named here are set elsewhere, the ranges mostly in
// parseMasterArguments, and must be kept in step by hand.
const std::string masterOptions =
    "Options of master:\n"
    "  --preset NAME           start from this preset (default: the first in the presets file)\n"
    "  --set PARAM=VALUE       override one parameter: lowCut lowGain bodyGain clarity brightness\n"
    "                          loudness compression quality lowCutStereo loudnessRelease (0..1),\n"
    "                          ceiling (dB, -6..0), truePeak (0 or 1); may be repeated\n"
    "  --ceiling DB            output ceiling, -6..0 dB\n"
    "  --true-peak on|off|limit  keep the reconstructed signal, not only its samples, under the ceiling:\n"
    "                          on turns the whole master down, limit holds its peaks alone and keeps\n"
    "                          the loudness (a target may then drive up to 12 dB past the LOUDNESS knob)\n"
    "  --oversample 1|2|4      run the limiters and output compressors at 2 or 4 times the rate,\n"
    "                          so that they add no aliasing\n"
    "  --remove-dc on|off      take out a DC offset before the dynamics (default: on with --oversample 2|4\n"
    "                          or --true-peak limit, else off)\n"
    "  --target-lufs L         bring the written integrated loudness to L (-30..-5 LUFS), the ceiling kept\n"
    "  --album-gain            with --target-lufs: the loudest INPUT goes to the target and the others\n"
    "                          keep their loudness relative to it, as the sources have it\n"
    "  --reference REF         master to REF: its tonal balance and width, measured on the master, and\n"
    "                          its loudness (unless --target-lufs gives another), the ceiling kept\n"
    "  --rate same|44100|48000|88200|96000   processing rate (default: same)\n"
    "  --bits 16|24|32         default 24; FLAC takes 16 or 24\n"
    "  --format wav|aiff|flac|mp3|opus  default from OUTPUT's extension (.wav, .aif/.aiff, .flac, .mp3,\n"
    "                          .opus), else wav\n"
    "  --mp3 cbr320|v0         MP3 at a constant 320 kbit/s (default) or at LAME's best variable quality;\n"
    "                          MP3 holds 48 kHz at most and takes no --bits or --dither\n"
    "  --opus-bitrate KBPS     Opus at 32..512 kbit/s (default 160); Opus decodes at 48 kHz\n"
    "  --tag KEY=VALUE         title, artist, album, track or isrc, written into the file (Vorbis comments\n"
    "                          in FLAC and Opus, ID3v2.4 in MP3 and AIFF, LIST/INFO and bext in WAV);\n"
    "                          may be repeated\n"
    "  --codec-safe            turn a lossy file down and encode it again until it decodes under the ceiling\n"
    "  --dither none|rectangular|triangular|powr2   default none; 32 bits are never dithered\n"
    "  --selection START:END   process and write only this part, as fractions 0..1 of the track\n"
    "  --quiet                 no progress display on standard error (warnings are still shown)\n"
    "  --verbose               also the engine's diagnostic lines, on standard error\n"
    "  --                      ends the options: what follows is a file name, even -x.wav\n";
const std::string analyzeOptions = "Options of analyze: --json prints one JSON array; --quiet shows no progress;\n"
                                   "  --reference REF compares each FILE with REF: loudness (LU), tone per octave band\n"
                                   "  from 31.5 Hz to 16 kHz over the loud passages and width (side to mid), in dB.\n";
// The statuses come from several places: 2 is returned by run in the main program for a usage
// error, 1 and 130 by the commands themselves.
const std::string exitStatus =
    "Exit status: 0 done, 1 run-time error (any input of several), 2 usage error,\n"
    "130 interrupted (nothing partial written). Ctrl-C, SIGTERM and SIGHUP interrupt a run at any stage.\n";
}

// These are built at start-up from the strings above. Within one source file, initialisation
// follows the order of definition, so the pieces must stay above; below, they would still be
// unconstructed when joined.
const std::string usageText = "Usage:\n" + masterLines + analyzeLine
                            + "  velmora-cli presets                              list the presets: name, protected flag, values\n"
                              "  velmora-cli --help | --version\n\n"
                            + masterOptions + "\n" + analyzeOptions + "\n" + exitStatus;
const std::string masterUsageText = "Usage:\n" + masterLines + "\n" + masterOptions + "\n" + exitStatus;
const std::string analyzeUsageText = "Usage:\n" + analyzeLine + "\n" + analyzeOptions + "\n" + exitStatus;

// The empty request is what marks the failure, so callers must test it and not the message.
ParsedCommandLine usageError (std::string message)
{
    return { std::nullopt, std::move (message) };
}

// The option structs keep their defaults, which a help text or a version never reads.
ParsedCommandLine commandOnly (CommandLine::Command command)
{
    CommandLine request;
    request.command = command;
    return { request, {} };
}

namespace
{
ParsedCommandLine parseAnalyze (const std::vector<std::string>& arguments)
{
    CommandLine request;
    request.command = CommandLine::Command::analyze;
    auto& options = request.analyze;
    auto optionsEnded = false;
    // Starts at 1 because the command name itself is argument 0.
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Help wins at once over whatever follows it, but an error earlier in the list is reported
        // first: "analyze --bad --help" gives the error.
        if (! optionsEnded && (argument == "--help" || argument == "-h"))
            return commandOnly (CommandLine::Command::analyzeHelp);
        // Only the first "--" is dropped. After it each argument is an input, so "analyze --
        // --json" measures a file called --json.
        if (! optionsEnded && argument == "--")
            optionsEnded = true;
        else if (! optionsEnded && argument == "--json")
            options.json = true;
        else if (! optionsEnded && argument == "--quiet")
            options.quiet = true;
        else if (! optionsEnded && argument == "--reference")
        {
            // Steps onto the value, which is taken whatever it looks like: in "--reference --json"
            // the reference is a file called --json. A repeated --reference replaces the earlier
            // one.
            if (++i == arguments.size())
                return usageError ("--reference needs a file");
            options.reference = arguments[i];
        }
        else if (! optionsEnded && ! argument.empty() && argument[0] == '-')
            return usageError ("unknown option " + argument);
        else
            options.inputs.push_back (argument);
    }
    // Tested after the loop, since inputs and options may come in any order. An input left empty
    // still counts as one here.
    if (options.inputs.empty())
        return usageError ("analyze needs at least one FILE");
    return { request, {} };
}
}

std::pair<std::optional<CommandLine>, std::string> CommandLine::parse (const std::vector<std::string>& arguments)
{
    // The test must precede front(), which is undefined on an empty vector.
    if (arguments.empty())
        return usageError ("a command is needed");

    const auto& command = arguments.front();
    CommandLine request;

    // These two return before the check for further arguments below, which would refuse their
    // files and options.
    if (command == "master")
        return parseMasterArguments (arguments);
    if (command == "analyze")
        return parseAnalyze (arguments);

    if (command == "--help" || command == "-h")
        request.command = Command::help;
    else if (command == "--version")
        request.command = Command::version;
    else if (command == "presets")
        request.command = Command::presets;
    else
        return usageError ("unknown command '" + command + "'");

    // The commands left stand alone: "presets x" is an error, and so is "--help master".
    if (arguments.size() > 1)
        return usageError ("'" + command + "' takes no further arguments");
    return { request, {} };
}
