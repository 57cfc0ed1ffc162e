/*
 * Reads the arguments of master in one pass from left to right, then checks what depends on
 * several of them. In the loop each option is tested by itself and stored, the first bad one
 * ending the parse with its message. Rules between options wait until after the loop, so the order
 * on the command line does not matter to them. The written format is settled last, from --format
 * and the output's extension together, because the bit depth can be judged only once it is known.
 */
#include "MasterArguments.h"

#include "engine/parameters/MasteringParameters.h"
#include "persistence/FileIdentity.h"
#include "shared/FiniteNumber.h"

#include <filesystem>

namespace
{
// Both ends are included. A NaN compares false with everything and so is out of any range.
bool inRange (double value, double low, double high)
{
    return value >= low && value <= high;
}

// Shared, so that --ceiling and --set ceiling=... refuse a value in the same words.
const char* const ceilingRangeError = "the ceiling must lie between -6 and 0 dB";

bool inParameterRange (int index, double value)
{
    const auto& spec = parameterSpec (index);
    return inRange (value, spec.low, spec.high);
}

// Returns an empty string when the value is allowed, else the message. The bounds tested come from
// the parameter's own spec, but the numbers in the messages are fixed text, so a changed range
// needs its message changed too.
std::string checkParameter (int index, double value)
{
    const auto& spec = parameterSpec (index);
    switch (spec.kind)
    {
        case ParameterSpec::Kind::decibels: return inParameterRange (index, value) ? "" : ceilingRangeError;
        case ParameterSpec::Kind::toggle:
            // Exact comparison: a toggle takes its two end values and nothing between, so 0.5 is
            // refused although it lies in the range.
            return value == spec.low || value == spec.high ? "" : std::string (spec.name) + " must be 0 or 1";
        case ParameterSpec::Kind::knob:
        case ParameterSpec::Kind::choice: break;
    }
    return inParameterRange (index, value) ? "" : std::string (spec.name) + " must lie between 0 and 1";
}

std::optional<DitherType> ditherNamed (const std::string& name)
{
    if (name == "none") return DitherType::none;
    if (name == "rectangular") return DitherType::rectangular;
    if (name == "triangular") return DitherType::triangular;
    if (name == "powr2") return DitherType::powR2;
    return std::nullopt;
}
}

ParsedCommandLine parseMasterArguments (const std::vector<std::string>& arguments)
{
    CommandLine request;
    request.command = CommandLine::Command::master;
    auto& options = request.master;
    // Kept apart from the export settings so that "not given" differs from an explicit wav: -o
    // a.flac alone is fine, but with --format wav it is a contradiction.
    std::optional<TrackFormat> format;

    auto optionsEnded = false;
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // After "--" every argument is a file, whatever it starts with.
        if (optionsEnded || argument == "--")
        {
            // The first "--" is dropped and a later one is a file name. Options after it are file
            // names too, so -o has to come before.
            if (! optionsEnded)
                optionsEnded = true;
            else
                options.inputs.push_back (argument);
            // Without this, a file called --quiet would go on to the option tests below and be
            // taken as the option.
            continue;
        }

        if (argument == "--help" || argument == "-h")
            return commandOnly (CommandLine::Command::masterHelp);

        // An option that has a value must be listed here as well as in the chain below. If it were
        // left out, its branch would see an empty value and the real one would be read as the next
        // argument, usually as an input.
        const auto takesValue = argument == "-o" || argument == "-O" || argument == "--target-lufs" || argument == "--reference"
                             || argument == "--preset" || argument == "--set" || argument == "--ceiling" || argument == "--true-peak"
                             || argument == "--oversample" || argument == "--remove-dc"
                             || argument == "--rate" || argument == "--bits" || argument == "--format" || argument == "--mp3" || argument == "--opus-bitrate" || argument == "--tag" || argument == "--dither"
                             || argument == "--selection";
        if (takesValue && i + 1 >= arguments.size())
            return usageError (argument + " needs a value");
        // The value is taken without looking at its first character, so that negative numbers
        // work: in "--target-lufs -14" the -14 never reaches the test for unknown options.
        const auto value = takesValue ? arguments[++i] : std::string();

        if (argument == "-o")
            options.output = value;
        else if (argument == "-O")
            options.outputFolder = value;
        else if (argument == "--target-lufs")
        {
            const auto number = finiteNumber (value);
            if (! number || ! inRange (*number, -30.0, -5.0))
                return usageError ("--target-lufs takes a loudness between -30 and -5 LUFS");
            options.targetLufs = *number;
        }
        else if (argument == "--reference")
            options.reference = value;
        else if (argument == "--preset")
            options.presetName = value;
        else if (argument == "--set")
        {
            // Splits at the first equals sign: "clarity=0.4" gives the name clarity and the number
            // 0.4. A further sign stays in the number's text.
            const auto equals = value.find ('=');
            if (equals == std::string::npos)
                return usageError ("--set takes PARAM=VALUE, not '" + value + "'");
            const auto name = value.substr (0, equals);
            const auto index = findMasteringParameter (name);
            if (! index)
                return usageError ("--set: '" + name + "' is not one of the twelve parameter names");
            const auto number = finiteNumber (value.substr (equals + 1));
            if (! number)
                return usageError ("--set " + name + ": '" + value.substr (equals + 1) + "' is not a number");
            if (const auto problem = checkParameter (*index, *number); ! problem.empty())
                return usageError (problem);
            // Overrides are appended in the order given and not merged, so --set ceiling=-1
            // followed by --ceiling -2 leaves two entries for one index.
            options.parameterOverrides.emplace_back (*index, (float) *number);
        }
        else if (argument == "--ceiling")
        {
            const auto number = finiteNumber (value);
            if (! number || ! inParameterRange (MasteringParameter::ceiling, *number))
                return usageError (ceilingRangeError);
            options.parameterOverrides.emplace_back (MasteringParameter::ceiling, (float) *number);
        }
        else if (argument == "--true-peak")
        {
            if (value != "on" && value != "off" && value != "limit")
                return usageError ("--true-peak takes on, off or limit");
            // Both on and limit switch the parameter to 1; only the mode tells them apart. The
            // mode is written each time, so a later "on" takes back an earlier "limit".
            options.parameterOverrides.emplace_back (MasteringParameter::truePeak, value == "off" ? 0.0f : 1.0f);
            options.truePeakMode = value == "limit" ? MasteringOptions::TruePeakMode::limit : MasteringOptions::TruePeakMode::scale;
        }
        else if (argument == "--oversample")
        {
            if (value != "1" && value != "2" && value != "4")
                return usageError ("--oversample takes 1, 2 or 4");
            // The text was compared with the allowed values first, so stoi cannot throw here.
            // Spellings such as "04" are refused.
            options.oversampling = std::stoi (value);
        }
        else if (argument == "--remove-dc")
        {
            if (value != "on" && value != "off")
                return usageError ("--remove-dc takes on or off");
            options.removeDcOffset = value == "on";
        }
        else if (argument == "--rate")
        {
            // Zero stands for the track's own rate, so "same" also undoes an earlier --rate.
            if (value == "same")
                options.targetSampleRate = 0.0;
            else if (value == "44100" || value == "48000" || value == "88200" || value == "96000")
                options.targetSampleRate = std::stod (value);
            else
                return usageError ("--rate takes same, 44100, 48000, 88200 or 96000");
        }
        else if (argument == "--bits")
        {
            if (value != "16" && value != "24" && value != "32")
                return usageError ("--bits takes 16, 24 or 32");
            options.exportSettings.bitDepth = std::stoi (value);
        }
        else if (argument == "--format")
        {
            format = trackFormatNamed (value);
            if (! format)
                return usageError ("--format takes wav, aiff, flac, mp3 or opus");
        }
        else if (argument == "--opus-bitrate")
        {
            const auto kilobits = finiteNumber (value);
            if (! kilobits || ! inRange (*kilobits, 32.0, 512.0))
                return usageError ("--opus-bitrate takes 32 to 512 (kbit/s)");
            // From kbit/s to bit/s, rounded to a whole number: 160 becomes 160000 and 32.5 becomes
            // 32500. The range above keeps the result well inside an int.
            options.exportSettings.opusBitrate = (int) std::lround (*kilobits * 1000.0);
        }
        else if (argument == "--mp3")
        {
            if (value != "cbr320" && value != "v0")
                return usageError ("--mp3 takes cbr320 or v0");
            options.exportSettings.mp3Mode = value == "v0" ? Mp3Writer::Mode::v0 : Mp3Writer::Mode::cbr320;
        }
        else if (argument == "--dither")
        {
            const auto dither = ditherNamed (value);
            if (! dither)
                return usageError ("--dither takes none, rectangular, triangular or powr2");
            options.exportSettings.dither = *dither;
        }
        else if (argument == "--selection")
        {
            // Without a colon both ends stay empty, and the test below gives the general message.
            const auto colon = value.find (':');
            const auto start = colon == std::string::npos ? std::nullopt : finiteNumber (value.substr (0, colon));
            const auto end = colon == std::string::npos ? std::nullopt : finiteNumber (value.substr (colon + 1));
            // The end is tested against the start as its lower bound, so 0.75:0.25 fails here. The
            // start is checked first, since the end's range depends on it. Equal ends, as in
            // 0.5:0.5, pass this test and get a message of their own below.
            if (! start || ! end || ! inRange (*start, 0.0, 1.0) || ! inRange (*end, *start, 1.0))
                return usageError ("--selection takes START:END with 0 <= START < END <= 1");
            if (*start == *end)
                return usageError ("--selection " + value + " is empty: END must lie after START");
            options.selection = std::make_pair (*start, *end);
        }
        else if (argument == "--tag")
        {
            // set returns a message only when it refuses the KEY=VALUE text.
            if (const auto problem = options.exportSettings.tags.set (value))
                return usageError ("--tag: " + *problem);
        }
        else if (argument == "--album-gain")
            options.albumGain = true;
        else if (argument == "--codec-safe")
            options.codecSafe = true;
        else if (argument == "--quiet")
            options.quiet = true;
        else if (argument == "--verbose")
            options.verbose = true;
        else if (! argument.empty() && argument[0] == '-')
            return usageError ("unknown option " + argument);
        else
            options.inputs.push_back (argument);
    }

    if (options.inputs.empty())
        return usageError ("master needs an INPUT file");
    if (options.albumGain && ! options.targetLufs)
        return usageError ("--album-gain needs --target-lufs: the album's loudest track goes to it");
    // Equal means both given or neither, and each is an error. An empty value counts as not given,
    // so -o "" alone is refused as well.
    if (options.output.empty() == options.outputFolder.empty())
        return usageError ("master needs either -o OUTPUT (one input) or -O FOLDER");
    if (! options.output.empty() && options.inputs.size() > 1)
        return usageError ("-o takes one input; use -O FOLDER for several");

    // The written format is the one the output's name says: data of one
    // format under another's extension helps nobody.
    if (! options.output.empty())
    {
        const auto extension = pathText (std::filesystem::path (options.output).extension().string());
        const auto named = trackFormatOfExtension (extension);
        // This holds even when --format is given: an extension that names no known format is
        // refused, while a name without any extension passes.
        if (extension.isNotEmpty() && ! named)
            return usageError ("OUTPUT's extension " + extension.toStdString() + " names no format this tool writes (.wav, .aif, .aiff, .flac, .mp3, .opus)");
        if (named && format && *named != *format)
            return usageError ("OUTPUT's extension " + extension.toStdString() + " contradicts --format");
        // An explicit format goes first, then the extension's. With "-o out --format flac" the
        // file is FLAC under the bare name; with "-o out" alone both are empty and wav is used
        // below. With -O no name is looked at, so only --format counts.
        format = format ? format : named;
    }
    options.exportSettings.format = format.value_or (TrackFormat::wav);
    // Must follow the choice of format, as the extension alone may have made it FLAC: "-o a.flac
    // --bits 32" fails here, whichever option came first.
    if (options.exportSettings.format == TrackFormat::flac && options.exportSettings.bitDepth == 32)
        return usageError ("FLAC holds 16 or 24 bits, not 32");
    return { request, {} };
}

