/*
 * Masters a batch of inputs one after another on a single shared processor, and prints the preset
 * list. runMasterCommand first prepares what the whole batch shares: the presets, the parameters,
 * the optional reference and the loudness target of each input. Each input then goes through
 * masterGuarded to masterOne, which checks the output, loads, masters, delivers and prints a
 * summary line. Results go to standard output; errors, warnings and progress go to standard error.
 * An input that fails makes the final status 1 but lets the batch go on, while an interrupt ends
 * it at once with 130.
 */
#include "MasterCommand.h"

#include "LevelText.h"
#include "MasteringPasses.h"
#include "ProgressDisplay.h"
#include "TrackLoading.h"
#include "WatchedWork.h"
#include "engine/parameters/ControlValues.h"
#include "shared/Diagnostics.h"
#include "engine/parameters/PresetParameters.h"
#include "engine/processor/AlbumGain.h"
#include "engine/analysis/DeliveredTrack.h"
#include "engine/analysis/Delivery.h"
#include "engine/analysis/TrackMeasurement.h"
#include "engine/reference/ReferenceTrack.h"
#include "persistence/AppData.h"
#include "persistence/FileIdentity.h"
#include "persistence/PresetStore.h"
#include "persistence/PresetText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <unistd.h>

namespace
{
constexpr int runTimeError = 1;
constexpr int interruptedStatus = 130;

// Returning the status lets a caller report and leave in one statement, `return fail (...)`.
int fail (const std::string& message)
{
    std::cerr << "velmora-cli: " << message << "\n";
    return runTimeError;
}

std::string canonical (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::weakly_canonical (file.getFullPathName().toStdString(), error).string();
}

// By path for files yet to be written, by identity for those that exist.
bool namesOneFile (const juce::File& first, const juce::File& second)
{
    return canonical (first) == canonical (second) || isSameFile (first, second);
}

std::string formatDuration (double seconds)
{
    // The whole duration is rounded to milliseconds before it is split, so a carry reaches the
    // seconds and minutes: 59.9996 s becomes 60000 ms and reads 1:00.000, not 0:60.000.
    const auto totalMs = (long long) std::llround (seconds * 1000.0);
    char text[32];
    std::snprintf (text, sizeof (text), "%lld:%02lld.%03lld", totalMs / 60000, (totalMs / 1000) % 60, totalMs % 1000);
    return text;
}

// Warnings always, the engine's other lines only when asked for.
void showDiagnostics (bool verbose, bool clearProgressLine)
{
    // The sink is called long after this function has returned, so both flags are captured by
    // value. With a progress bar on screen, each line first returns to column 0 and erases the
    // bar, which would otherwise run into the message.
    setDiagnosticSink ([verbose, clearProgressLine] (const std::string& line)
                       {
                           const auto warning = line.rfind ("warning: ", 0) == 0;
                           if (warning || verbose)
                               std::cerr << (clearProgressLine ? "\r\033[K" : "") << (warning ? "velmora-cli: " : "") << line << "\n";
                       });
}

// The tool uses the presets and nothing else of the data folder. When the
// presets file cannot be read, the factory set serves, so that a damaged
// file does not stop every run.
void loadToolPresets (ProcessorTypeI& processor)
{
    locateDataFolder();
    loadPresets (processor);
    // Both conditions must hold. A problem with the file leaves presets that did load untouched,
    // and an empty list without such a problem stays empty, so that findPreset gives null.
    if (whyPresetsCannotBeStored().isNotEmpty() && processor.presets.empty())
    {
        writeDiagnosticLine ("warning: the factory presets are used instead");
        processor.presets = factoryPresets();
        processor.presetCount = (int) processor.presets.size();
    }
}

// The preset of exactly that name; else the one whose name differs only in
// case, when just one does ("edm" for "EDM"). Null when none or several fit.
const Preset* findPreset (const ProcessorTypeI& processor, const std::optional<std::string>& name)
{
    // Without a name, the first preset in the list serves as the default.
    if (! name)
        return processor.presets.empty() ? nullptr : &processor.presets.front();
    const Preset* differingInCase = nullptr;
    int caseMatches = 0;
    for (const auto& preset : processor.presets)
    {
        if (preset.name.toStdString() == *name)
            return &preset;
        // The count goes up only for names that match apart from case, and the pointer keeps the
        // first of them. With presets "Edm" and "EDM", "edm" counts two and gives null, while
        // "EDM" is found by the exact test above, whatever the count was by then.
        if (preset.name.equalsIgnoreCase (juce::String (*name)) && ++caseMatches == 1)
            differingInCase = &preset;
    }
    return caseMatches == 1 ? differingInCase : nullptr;
}

// Where each input goes: OUTPUT, or FOLDER/NAME.velmora.EXT.
juce::File outputFor (const MasterOptions& options, const std::string& input)
{
    if (! options.output.empty())
        return fileFromArgument (options.output);
    // Only the last extension is dropped, and the input's own folder is not kept:
    // "mixes/song.one.wav" with the folder "out" gives "out/song.one.velmora" plus the format's
    // extension. Inputs of one name from different folders therefore get the same output, which
    // runMasterCommand checks for.
    const auto name = std::filesystem::path (input).stem().string() + ".velmora" + extensionOf (options.exportSettings.format).toStdString();
    return fileFromArgument ((std::filesystem::path (options.outputFolder) / name).string());
}

// What one batch hands from input to input. The options, the interrupt flag and the progress
// display are held by reference, so they must outlive the session; `written` grows by one name for
// each delivered file.
struct Session
{
    const MasterOptions& options;
    std::shared_ptr<ProcessorTypeI> processor;
    ParameterSet parameters;
    const std::atomic<bool>& interrupted;
    ProgressDisplay& progress;
    std::vector<std::string> written;

    // Reports an interrupt by naming the files already delivered, so the user knows what is
    // complete, and gives the status that makes the batch loop stop.
    int interruptedRun() const
    {
        if (written.empty())
            std::cerr << "velmora-cli: interrupted; nothing was written\n";
        else
        {
            std::cerr << "velmora-cli: interrupted; written before that:";
            for (const auto& file : written)
                std::cerr << " '" << file << "'";
            std::cerr << "; nothing else was written\n";
        }
        return interruptedStatus;
    }
};

// Why `output` must not be written in this batch: it is one of the inputs,
// which would be lost before (or after) being read, or the reference.
std::optional<std::string> overwrittenFile (const MasterOptions& options, const std::string& current, const juce::File& output)
{
    for (const auto& input : options.inputs)
        if (namesOneFile (fileFromArgument (input), output))
            return "the input" + (input == current ? std::string() : " '" + input + "'");
    if (options.reference && namesOneFile (fileFromArgument (*options.reference), output))
        return "the reference '" + *options.reference + "'";
    return std::nullopt;
}

// Loads, masters (to `target`, if any) and writes one input. Gives the exit status for it.
int masterOne (Session& session, const std::string& input, const juce::File& output, std::optional<double> target)
{
    const auto& options = session.options;
    auto& processor = *session.processor;
    // Messages repeat the output as the user typed it, or show the full path when the name was
    // derived from the input.
    const auto shownOutput = options.output.empty() ? output.getFullPathName().toStdString() : options.output;

    // The overwrite and export checks need no audio, so they come before the load and a refusal
    // costs no decoding time.
    if (const auto overwritten = overwrittenFile (options, input, output))
        return fail ("the output '" + shownOutput + "' would overwrite " + *overwritten);
    if (const auto check = checkTrackExport (options.exportSettings, output); check.failed())
        return fail ("cannot write '" + shownOutput + "': " + check.getErrorMessage().toStdString());

    const auto problem = loadTrack (processor, input, session.interrupted);
    // The interrupt is tested before the problem, so a load that was cut short is reported as an
    // interruption and not as a file that cannot be loaded.
    if (session.interrupted)
        return session.interruptedRun();
    if (problem)
        return fail ("cannot load '" + input + "': " + *problem);

    // A rate of zero or less means that the source's own rate is written. That rate belongs to the
    // track just loaded, so this step has to follow loadTrack.
    processor.targetSampleRate = options.targetSampleRate;
    // Known before the job: a rate the format cannot hold is refused now, not after it.
    const auto writtenRate = options.targetSampleRate > 0.0 ? options.targetSampleRate : processor.sourceSampleRate;
    if (const auto check = checkTrackRate (options.exportSettings, writtenRate); check.failed())
        return fail ("cannot write '" + shownOutput + "': " + check.getErrorMessage().toStdString() + "; nothing was mastered");
    // Set for each input, whether or not there is a selection, because the processor is used again
    // for the next one.
    processor.processSelection = options.selection.has_value();
    if (options.selection)
    {
        const auto [start, end] = *options.selection;
        // The selection is a pair of fractions of the track, cut down to whole frames here. In a
        // track of 100 frames, 0.501:0.509 gives frame 50 for both ends and is refused, though the
        // same selection holds frames in a longer track.
        if ((int) (end * processor.sourceLength) <= (int) (start * processor.sourceLength))
            return fail ("cannot master '" + input + "': --selection " + juce::String (start).toStdString() + ":" + juce::String (end).toStdString()
                         + " holds none of its " + std::to_string (processor.sourceLength) + " frames; nothing was written");
        processor.selectionStart = options.selection->first;
        processor.selectionEnd = options.selection->second;
    }

    // Blocks until the job has ended. The interrupt is again looked at first, since a cancelled
    // job also comes back without a track.
    const auto mastered = masterTowards (target, session.processor, session.parameters, session.interrupted, session.progress);
    if (session.interrupted)
        return session.interruptedRun();
    if (! mastered.track)
        return fail ("cannot master '" + input + "': " + processor.jobFailureReason.toStdString() + "; nothing was written");

    auto range = processedRange (processor, *mastered.track);
    // Taken from the session's parameters, so a ceiling given as an override counts, not just the
    // preset's.
    const auto ceiling = (double) session.parameters[MasteringParameter::ceiling];
    const auto lossy = isLossy (options.exportSettings.format);
    const auto delivery = deliverMaster (range, processor.targetSampleRate, options.exportSettings, output, options.codecSafe, ceiling,
                                         &session.interrupted);
    // The delivery's own answer is used here, not the interrupt flag: a file whose delivery does
    // not report an interruption is still recorded and summarised, even if the flag has been set
    // meanwhile.
    if (delivery.wasInterrupted)
        return session.interruptedRun();
    if (delivery.written.failed())
        return fail ("cannot write '" + shownOutput + "': " + delivery.written.getErrorMessage().toStdString());
    if (delivery.unreadable)
        return fail ("'" + shownOutput + "' was written but cannot be read back, so it was removed");
    // The analysis is dereferenced unchecked from here on, so it relies on the three returns above
    // having dealt with every delivery that has none.
    const auto& analysis = delivery.analysis;
    const auto turnedDownDb = delivery.turnedDownDb;
    // Recorded only after those checks, because interruptedRun tells the user that these files
    // were written.
    session.written.push_back (shownOutput);
    // The pass count is shown only with a loudness target or a reference. Flushing at the end
    // makes each line appear as its file is finished, even through a pipe.
    std::cout << shownOutput << ": " << formatDuration (analysis->seconds) << ", " << (int) analysis->sampleRate << " Hz, peak "
              << formatLevel (analysis->samplePeakDbfs, "dBFS") << ", true peak " << formatLevel (analysis->truePeakDbtp, "dBTP") << ", "
              << (analysis->integratedLufs ? formatLevel (*analysis->integratedLufs, "LUFS") : std::string ("no loudness"))
              << (target || options.reference ? ", " + std::to_string (mastered.passes) + (mastered.passes == 1 ? " pass" : " passes") : std::string())
              << std::endl;
    // Missing the target is a warning only: the file stays and the status is still 0.
    if (mastered.shortfall)
        std::cerr << "velmora-cli: warning: '" << shownOutput << "': " << *mastered.shortfall << "\n";
    if (turnedDownDb > 0.0)
        std::cerr << "velmora-cli: '" << shownOutput << "': turned down by " << formatLevel (turnedDownDb, "dB")
                  << " so that it decodes under the ceiling\n";
    // At most one of these two warnings is given. With a ceiling of -1 dB, a lossy file that
    // decodes to +0.2 dBTP gets the first, a lossless one at +0.2 dBTP gets the second, and a
    // lossless one at -0.5 dBTP gets neither.
    if (lossy && analysis->truePeakDbtp > ceiling)
        std::cerr << "velmora-cli: warning: '" << shownOutput << "' decodes to a true peak of " << formatLevel (analysis->truePeakDbtp, "dBTP")
                  << ", over the " << formatLevel (ceiling, "dB") << " ceiling; a ceiling of "
                  << formatLevel (codecSafeCeiling (ceiling, analysis->truePeakDbtp), "dB") << " keeps it under (--codec-safe turns it down until it does)\n";
    else if (analysis->truePeakDbtp > 0.0)
        std::cerr << "velmora-cli: warning: '" << shownOutput << "': its true peak is " << formatLevel (analysis->truePeakDbtp, "dBTP")
                  << ", above full scale (--true-peak on keeps it under the ceiling)\n";
    return 0;
}

// masterOne, with memory or threads running out turned into a failure of
// this input alone: the batch goes on with the next.
int masterGuarded (Session& session, const std::string& input, const juce::File& output, std::optional<double> target)
{
    try
    {
        return masterOne (session, input, output, target);
    }
    catch (const std::bad_alloc&)
    {
        return fail ("cannot master '" + input + "': there is not enough memory to master it");
    }
    catch (const std::system_error&)
    {
        // The standard library throws std::system_error when a thread cannot be started.
        return fail ("cannot master '" + input + "': " + noThreadReason);
    }
}
}

int runMasterCommand (const MasterOptions& options, const std::atomic<bool>& interrupted)
{
    if (! options.outputFolder.empty() && ! fileFromArgument (options.outputFolder).isDirectory())
        return fail ("the output folder '" + options.outputFolder + "' does not exist");

    // The bar is drawn only on a terminal, so redirected error output is not filled with control
    // sequences.
    const auto showProgress = ! options.quiet && isatty (STDERR_FILENO) != 0;
    // Installed before the presets are loaded, so that a warning about the presets file already
    // passes through it.
    showDiagnostics (options.verbose, showProgress);
    auto processor = std::make_shared<ProcessorTypeI>();
    // Nothing here plays the track back: it stays in its file.
    processor->keepSourceInFile = true;
    processor->masteringOptions = MasteringOptions::clean (options.oversampling, options.truePeakMode);
    // Left unset, the option keeps the value that MasteringOptions::clean chose.
    if (options.removeDcOffset)
        processor->masteringOptions.removeDcOffset = *options.removeDcOffset;
    loadToolPresets (*processor);

    // Points into the processor's preset list, so that list must not change while the pointer is
    // in use.
    const auto* preset = findPreset (*processor, options.presetName);
    if (preset == nullptr)
        return fail (options.presetName ? "there is no preset named '" + *options.presetName + "' (see velmora-cli presets)"
                                        : "the presets file holds no preset (see velmora-cli presets)");

    auto parameters = controlParameters (*preset);
    // Overrides are applied after the preset and so win over it; if one index occurs twice, the
    // later value stands.
    for (const auto& [index, value] : options.parameterOverrides)
        parameters[(size_t) index] = value;

    ProgressDisplay progress (showProgress);
    if (options.reference)
    {
        // Loaded once and kept on the processor for the whole batch. The bar is cleared before any
        // message is printed, and the interrupt is tested before the missing reference so that
        // stopping is not reported as a bad file.
        const auto load = loadReference (fileFromArgument (*options.reference), interrupted,
                                         [&] (float share) { progress.show ("Measuring the reference " + *options.reference, share); });
        progress.finish();
        if (interrupted)
        {
            std::cerr << "velmora-cli: interrupted; nothing was written\n";
            return interruptedStatus;
        }
        if (load.reference == nullptr)
            return fail ("cannot use the reference '" + *options.reference + "': " + load.problem.toStdString());
        processor->reference = load.reference;
    }

    // One target for each input, at the same index. An empty one means that the input is mastered
    // without a loudness target.
    std::vector<std::optional<double>> targets (options.inputs.size(), options.targetLufs);
    if (options.albumGain)
    {
        std::vector<std::optional<double>> loudness;
        for (const auto& input : options.inputs)
        {
            const auto measured = measureTrackFile (fileFromArgument (input), {}, interrupted,
                                                    [&] (float share) { progress.show ("Measuring " + input, share); });
            // An input that could not be measured, or has no loudness, still takes its place as an
            // empty entry; skipping it would shift the later targets onto the wrong inputs.
            loudness.push_back (measured.track ? measured.track->analysis.integratedLufs : std::nullopt);
        }
        progress.finish();
        if (interrupted)
        {
            std::cerr << "velmora-cli: interrupted; nothing was written\n";
            return interruptedStatus;
        }
        // Album gain needs a target loudness: the value is dereferenced without a test, so the
        // options must not have one without the other.
        targets = albumTargets (loudness, *options.targetLufs);
    }

    Session session { options, processor, parameters, interrupted, progress, {} };
    std::vector<juce::File> outputs;
    auto anyFailed = false;
    for (size_t index = 0; index < options.inputs.size(); ++index)
    {
        const auto& input = options.inputs[index];
        const auto output = outputFor (options, input);
        // Two inputs of one name in a batch would write the same file.
        const auto earlier = std::any_of (outputs.begin(), outputs.end(), [&output] (const juce::File& other) { return namesOneFile (other, output); });
        // Added even if this input then fails, so its name stays taken. For a/song.wav and
        // b/song.wav with one output folder, the second is refused whatever became of the first.
        outputs.push_back (output);
        const auto status = ! earlier ? masterGuarded (session, input, output, targets[index])
                                      : fail ("'" + input + "' would overwrite the output of an earlier input, '" + output.getFullPathName().toStdString() + "'");
        // Only an interrupt leaves the loop early. After any other failure the remaining inputs
        // are still mastered, and the final status is 1.
        if (status == interruptedStatus)
            return status;
        anyFailed = anyFailed || status != 0;
    }
    return anyFailed ? runTimeError : 0;
}

int runPresetsCommand()
{
    showDiagnostics (false, false);
    auto processor = std::make_shared<ProcessorTypeI>();
    loadToolPresets (*processor);

    for (const auto& preset : processor->presets)
    {
        // The fields are separated by tabs: the name, then "protected" or "user", then a
        // name=value pair for each parameter in index order.
        std::cout << preset.name << "\t" << (preset.isProtected ? "protected" : "user");
        const auto values = presetParameters (preset);
        for (int i = 0; i < masteringParameterCount; ++i)
            std::cout << "\t" << masteringParameterName (i) << "=" << formatPresetNumber (values[(size_t) i]);
        std::cout << "\n";
    }
    return 0;
}
