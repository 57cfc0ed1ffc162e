/*
 * Measures the reference first, when one is given, then each input in turn, printing a result as
 * soon as it exists, so that a long run shows rows early and later failures lose nothing already
 * printed. Both kinds of file go through analyseGuarded, which turns failures into a reason text.
 * An unusable reference ends the run before the table heading or any JSON, while a failed input
 * only sets the exit status. Results go to standard output; reasons, warnings and progress are
 * kept on standard error, so the output can be piped.
 */
#include "AnalyzeCommand.h"

#include "ProgressDisplay.h"
#include "ReferenceComparison.h"
#include "WatchedWork.h"
#include "shared/Diagnostics.h"
#include "engine/analysis/TrackMeasurement.h"
#include "engine/reference/ReferenceTrack.h"
#include "persistence/FileIdentity.h"

#include <cstdio>
#include <iostream>
#include <system_error>
#include <unistd.h>

namespace
{
// The missing text replaces both an absent value and an infinite or NaN one: JSON has no notation
// for those, and a column would show the C library's own spelling.
std::string number (std::optional<double> value, const char* format, const char* missing)
{
    if (! value || ! std::isfinite (*value))
        return missing;
    char text[32];
    std::snprintf (text, sizeof (text), format, *value);
    return text;
}

std::string jsonString (const std::string& text)
{
    std::string quoted = "\"";
    for (const auto c : text)
    {
        // The cast below matters where char is signed: a byte of 0x80 or more would be negative,
        // count as less than 0x20 and be escaped as a control character.
        if (c == '"' || c == '\\')
            quoted += std::string ("\\") + c;
        else if ((unsigned char) c < 0x20)
        {
            // The escape takes six characters and the terminating null, so eight are enough.
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\u%04x", (unsigned) c);
            quoted += escaped;
        }
        else
            quoted += c;
    }
    return quoted + "\"";
}

// Each object writes the separator before itself, the first one the opening bracket; the caller
// closes the array. The comparison is inserted unquoted, so it must already be a JSON value, and
// an empty one leaves the key out.
void printJson (const std::string& file, const TrackAnalysis& a, bool first, const std::string& comparison)
{
    const auto value = [] (std::optional<double> v) { return number (v, "%.2f", "null"); };
    std::cout << (first ? "[\n" : ",\n") << "  {\"file\": " << jsonString (file)
              << ", \"integratedLufs\": " << value (a.integratedLufs)
              << ", \"loudnessRangeLu\": " << value (a.loudnessRangeLu)
              << ", \"maxMomentaryLufs\": " << value (a.maxMomentaryLufs)
              << ", \"maxShortTermLufs\": " << value (a.maxShortTermLufs)
              << ", \"truePeakDbtp\": " << value (a.truePeakDbtp)
              << ", \"samplePeakDbfs\": " << value (a.samplePeakDbfs)
              << ", \"seconds\": " << number (a.seconds, "%.3f", "null")
              << ", \"sampleRate\": " << number (a.sampleRate, "%.0f", "null")
              << ", \"channels\": " << a.channels << (comparison.empty() ? "" : ", \"reference\": " + comparison) << "}";
}

void printRow (const std::string& file, const TrackAnalysis& a)
{
    // The temporary strings behind the c_str() calls live until printf returns. The widths match
    // the heading printed by runAnalyzeCommand, so change both together.
    const auto column = [] (std::optional<double> v) { return number (v, "%.1f", "-"); };
    std::printf ("%10s %8s %10s %10s %10s %12s %10s %7.0f %3d  %s\n", column (a.integratedLufs).c_str(),
                 column (a.loudnessRangeLu).c_str(), column (a.maxMomentaryLufs).c_str(), column (a.maxShortTermLufs).c_str(),
                 number (a.truePeakDbtp, "%.2f", "-inf").c_str(), number (a.samplePeakDbfs, "%.2f", "-inf").c_str(),
                 number (a.seconds, "%.3f", "-").c_str(), a.sampleRate, a.channels, file.c_str());
    // Standard output into a pipe or file is buffered in full, so without this a row could wait
    // there through the analysis of later files.
    std::fflush (stdout);
}

// Measures a file, with its long-term spectrum when asked, and prints the
// load's warnings; running out of memory or threads are reasons too.
std::optional<std::string> analyseGuarded (const std::string& path, std::optional<MeasuredTrack>& measured, bool withSpectrum,
                                           ProgressDisplay& progress, const std::atomic<bool>& interrupted)
{
    std::optional<std::string> problem;
    try
    {
        auto measurement = measureTrackFile (fileFromArgument (path), { withSpectrum, false }, interrupted,
                                             [&] (float share) { progress.show ("Analysing " + path, share); });
        if (measurement.failure.isNotEmpty())
            problem = measurement.failure.toStdString();
        else if (measurement.track)
        {
            for (const auto& warning : measurement.track->warnings)
                std::cerr << "velmora-cli: warning: '" << path << "': " << warning << "\n";
            // When there is neither a failure nor a track, measured stays empty and no problem is
            // returned; the caller takes that pair as an interruption.
            measured = std::move (measurement.track);
        }
    }
    catch (const std::bad_alloc&)
    {
        problem = "there is not enough memory to analyse it";
    }
    catch (const std::system_error&)
    {
        // The standard library throws system_error when a thread cannot be started.
        problem = noThreadReason;
    }
    // Reached after a caught exception too, so the display is finished before the caller prints
    // its message.
    progress.finish();
    return problem;
}
}

int runAnalyzeCommand (const AnalyzeOptions& options, const std::atomic<bool>& interrupted)
{
    setDiagnosticSink ({});
    ProgressDisplay progress (! options.quiet && isatty (STDERR_FILENO) != 0);

    std::optional<MeasuredTrack> reference;
    if (options.reference)
    {
        auto problem = analyseGuarded (*options.reference, reference, true, progress, interrupted);
        // Tested before the problem, so that an interrupted measurement exits with 130, not as a
        // bad reference with 1.
        if (interrupted)
        {
            std::cerr << "velmora-cli: interrupted\n";
            return 130;
        }
        if (! problem && reference)
            if (const auto unusable = unusableReference (*reference); unusable.isNotEmpty())
                problem = unusable.toStdString();
        if (problem || ! reference)
        {
            std::cerr << "velmora-cli: cannot use the reference '" << *options.reference << "': " << problem.value_or ("") << "\n";
            return 1;
        }
    }

    if (! options.json)
        std::printf ("%10s %8s %10s %10s %10s %12s %10s %7s %3s  %s\n", "LUFS", "LRA LU", "MAX M", "MAX S", "TRUE PEAK",
                     "SAMPLE PEAK", "SECONDS", "RATE", "CH", "FILE");

    auto anyFailed = false, anyPrinted = false;
    // Closes the array if it was opened, so that the objects already printed still form valid
    // JSON.
    const auto stop = [&]
    {
        progress.finish();
        if (options.json && anyPrinted)
            std::cout << "\n]\n";
        std::cerr << "velmora-cli: interrupted\n";
        return 130;
    };
    for (const auto& input : options.inputs)
    {
        std::optional<MeasuredTrack> measured;
        const auto problem = analyseGuarded (input, measured, reference.has_value(), progress, interrupted);
        if (interrupted)
            return stop();
        if (problem)
        {
            std::cerr << "velmora-cli: cannot analyse '" << input << "': " << *problem << "\n";
            anyFailed = true;
            continue;
        }
        if (! measured)
            return stop();
        // The first object is the first success, not the first input: if the first of three files
        // fails, the second one opens the array.
        if (options.json)
            printJson (input, measured->analysis, ! anyPrinted, reference ? comparisonJson (*measured, *reference) : std::string());
        else
        {
            printRow (input, measured->analysis);
            if (reference)
                std::printf ("%s", comparisonText (*measured, *reference).c_str());
        }
        anyPrinted = true;
    }
    // With no success the bracket was never opened, so an empty array is written whole.
    if (options.json)
        std::cout << (anyPrinted ? "\n]\n" : "[]\n");
    return anyFailed ? 1 : 0;
}
