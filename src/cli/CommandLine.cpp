#include "CommandLine.h"

#include "engine/MasteringParameters.h"

#include <cmath>
#include <cstdlib>

const char* const usageText =
    "Usage:\n"
    "  velmora-cli master INPUT -o OUTPUT [options]   master INPUT into OUTPUT\n"
    "  velmora-cli presets                            list the presets: name, protected flag, values\n"
    "  velmora-cli --help | --version\n"
    "\n"
    "Options of master:\n"
    "  --preset NAME           start from this preset (default: the first in the presets file)\n"
    "  --set PARAM=VALUE       override one parameter: lowCut lowGain bodyGain clarity brightness\n"
    "                          loudness compression quality lowCutStereo loudnessRelease (0..1),\n"
    "                          ceiling (dB, -6..0), truePeak (0 or 1); may be repeated\n"
    "  --ceiling DB            output ceiling, -6..0 dB\n"
    "  --true-peak on|off      put the interpolated instead of the sample peak at the ceiling\n"
    "  --rate same|44100|48000|88200|96000   processing rate (default: same)\n"
    "  --bits 16|24|32         default 24\n"
    "  --format wav|aiff       default from OUTPUT's extension (.aif/.aiff: aiff), else wav\n"
    "  --dither none|rectangular|triangular|powr2   default none; 32 bits are never dithered\n"
    "  --selection START:END   process only this part, as fractions 0..1 of the track (START < END)\n"
    "  --quiet                 no progress or diagnostics on standard error\n"
    "  --                      ends the options: what follows is a file name, even -x.wav\n"
    "\n"
    "Exit status: 0 done, 1 run-time error, 2 usage error, 130 interrupted (no output written).\n"
    "Ctrl-C, SIGTERM and SIGHUP interrupt a run at any stage.\n";

namespace
{
std::optional<double> parseNumber (const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);
    if (end != text.c_str() + text.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

bool inRange (double value, double low, double high)
{
    return value >= low && value <= high;
}

std::string checkParameter (int index, double value)
{
    using namespace MasteringParameter;
    if (index == ceiling)
        return inRange (value, -6.0, 0.0) ? "" : "the ceiling must lie between -6 and 0 dB";
    if (index == truePeak)
        return value == 0.0 || value == 1.0 ? "" : "truePeak must be 0 or 1";
    return inRange (value, 0.0, 1.0) ? "" : std::string (masteringParameterName (index)) + " must lie between 0 and 1";
}

std::optional<DitherType> ditherNamed (const std::string& name)
{
    if (name == "none") return DitherType::none;
    if (name == "rectangular") return DitherType::rectangular;
    if (name == "triangular") return DitherType::triangular;
    if (name == "powr2") return DitherType::powR2;
    return std::nullopt;
}

std::string lowerCaseExtension (const std::string& path)
{
    const auto dot = path.find_last_of ('.');
    const auto slash = path.find_last_of ('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return {};
    auto extension = path.substr (dot);
    for (auto& c : extension)
        c = (char) std::tolower ((unsigned char) c);
    return extension;
}

using Result = std::pair<std::optional<CommandLine>, std::string>;

Result failure (std::string message)
{
    return { std::nullopt, std::move (message) };
}

Result parseMaster (const std::vector<std::string>& arguments)
{
    CommandLine request;
    request.command = CommandLine::Command::master;
    auto& options = request.master;
    std::optional<TrackFormat> format;

    auto optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // After "--" every argument is a file, whatever it starts with.
        if (optionsEnded || argument == "--")
        {
            if (! optionsEnded)
                optionsEnded = true;
            else if (options.input.empty())
                options.input = argument;
            else
                return failure ("only one input file can be mastered at a time");
            continue;
        }

        const auto takesValue = argument == "-o" || argument == "--preset" || argument == "--set" || argument == "--ceiling"
                             || argument == "--true-peak" || argument == "--rate" || argument == "--bits"
                             || argument == "--format" || argument == "--dither" || argument == "--selection";
        if (takesValue && i + 1 >= arguments.size())
            return failure (argument + " needs a value");
        const auto value = takesValue ? arguments[++i] : std::string();

        if (argument == "-o")
            options.output = value;
        else if (argument == "--preset")
            options.presetName = value;
        else if (argument == "--set")
        {
            const auto equals = value.find ('=');
            if (equals == std::string::npos)
                return failure ("--set takes PARAM=VALUE, not '" + value + "'");
            const auto name = value.substr (0, equals);
            const auto index = findMasteringParameter (name);
            if (! index)
                return failure ("--set: '" + name + "' is not one of the twelve parameter names");
            const auto number = parseNumber (value.substr (equals + 1));
            if (! number)
                return failure ("--set " + name + ": '" + value.substr (equals + 1) + "' is not a number");
            if (const auto problem = checkParameter (*index, *number); ! problem.empty())
                return failure (problem);
            options.parameterOverrides.emplace_back (*index, (float) *number);
        }
        else if (argument == "--ceiling")
        {
            const auto number = parseNumber (value);
            if (! number || ! inRange (*number, -6.0, 0.0))
                return failure ("the ceiling must lie between -6 and 0 dB");
            options.parameterOverrides.emplace_back (MasteringParameter::ceiling, (float) *number);
        }
        else if (argument == "--true-peak")
        {
            if (value != "on" && value != "off")
                return failure ("--true-peak takes on or off");
            options.parameterOverrides.emplace_back (MasteringParameter::truePeak, value == "on" ? 1.0f : 0.0f);
        }
        else if (argument == "--rate")
        {
            if (value == "same")
                options.targetSampleRate = 0.0;
            else if (value == "44100" || value == "48000" || value == "88200" || value == "96000")
                options.targetSampleRate = std::stod (value);
            else
                return failure ("--rate takes same, 44100, 48000, 88200 or 96000");
        }
        else if (argument == "--bits")
        {
            if (value != "16" && value != "24" && value != "32")
                return failure ("--bits takes 16, 24 or 32");
            options.exportSettings.bitDepth = std::stoi (value);
        }
        else if (argument == "--format")
        {
            if (value != "wav" && value != "aiff")
                return failure ("--format takes wav or aiff");
            format = value == "aiff" ? TrackFormat::aiff : TrackFormat::wav;
        }
        else if (argument == "--dither")
        {
            const auto dither = ditherNamed (value);
            if (! dither)
                return failure ("--dither takes none, rectangular, triangular or powr2");
            options.exportSettings.dither = *dither;
        }
        else if (argument == "--selection")
        {
            const auto colon = value.find (':');
            const auto start = colon == std::string::npos ? std::nullopt : parseNumber (value.substr (0, colon));
            const auto end = colon == std::string::npos ? std::nullopt : parseNumber (value.substr (colon + 1));
            if (! start || ! end || ! inRange (*start, 0.0, 1.0) || ! inRange (*end, *start, 1.0))
                return failure ("--selection takes START:END with 0 <= START < END <= 1");
            if (*start == *end)
                return failure ("--selection " + value + " is empty: END must lie after START");
            options.selection = std::make_pair (*start, *end);
        }
        else if (argument == "--quiet")
            options.quiet = true;
        else if (! argument.empty() && argument[0] == '-')
            return failure ("unknown option " + argument);
        else if (options.input.empty())
            options.input = argument;
        else
            return failure ("only one input file can be mastered at a time");
    }

    if (options.input.empty())
        return failure ("master needs an INPUT file");
    if (options.output.empty())
        return failure ("master needs -o OUTPUT");

    const auto extension = lowerCaseExtension (options.output);
    options.exportSettings.format = format.value_or (extension == ".aif" || extension == ".aiff" ? TrackFormat::aiff : TrackFormat::wav);
    return { request, {} };
}
}

std::pair<std::optional<CommandLine>, std::string> CommandLine::parse (const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return failure ("a command is needed");

    const auto& command = arguments.front();
    CommandLine request;

    if (command == "master")
        return parseMaster (arguments);

    if (command == "--help" || command == "-h")
        request.command = Command::help;
    else if (command == "--version")
        request.command = Command::version;
    else if (command == "presets")
        request.command = Command::presets;
    else
        return failure ("unknown command '" + command + "'");

    if (arguments.size() > 1)
        return failure ("'" + command + "' takes no further arguments");
    return { request, {} };
}
