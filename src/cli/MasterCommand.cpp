#include "MasterCommand.h"

#include "ProgressDisplay.h"
#include "engine/ControlValues.h"
#include "engine/PresetParameters.h"
#include "engine/Diagnostics.h"
#include "engine/ProcessorTypeI.h"
#include "persistence/AppData.h"
#include "persistence/PresetText.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int runTimeError = 1;
constexpr int interruptedStatus = 130;

int fail (const std::string& message)
{
    std::cerr << "velmora-cli: " << message << "\n";
    return runTimeError;
}

juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

bool samePlace (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    const auto canonicalA = std::filesystem::weakly_canonical (a.getFullPathName().toStdString(), error);
    const auto canonicalB = std::filesystem::weakly_canonical (b.getFullPathName().toStdString(), error);
    return canonicalA == canonicalB;
}

std::string formatDuration (double seconds)
{
    const auto totalMs = (long long) std::llround (seconds * 1000.0);
    char text[32];
    std::snprintf (text, sizeof (text), "%lld:%02lld.%03lld", totalMs / 60000, (totalMs / 1000) % 60, totalMs % 1000);
    return text;
}

std::string formatPeak (float peak)
{
    if (peak <= 0.0f)
        return "-inf dBFS";
    char text[32];
    std::snprintf (text, sizeof (text), "%.2f dBFS", 20.0 * std::log10 ((double) peak));
    return text;
}

const Preset* findPreset (const ProcessorTypeI& processor, const std::optional<std::string>& name)
{
    for (const auto& preset : processor.presets)
        if (! name || preset.name.toStdString() == *name)
            return &preset;
    return nullptr;
}

// Runs the job on a worker, as the app does, while this thread shows
// progress and watches for an interrupt.
void runJob (const std::shared_ptr<ProcessorTypeI>& processor, const std::atomic<bool>& interrupted, ProgressDisplay& progress)
{
    std::atomic<bool> finished { false };
    std::thread job ([processor, &finished] {
        processor->process();
        finished = true;
    });
    while (! finished)
    {
        if (interrupted)
            processor->cancel();
        progress.update (*processor);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    job.join();
    progress.finish();
}
}

int runMasterCommand (const MasterOptions& options, const std::atomic<bool>& interrupted)
{
    const auto input = fileFromArgument (options.input);
    const auto output = fileFromArgument (options.output);
    if (samePlace (input, output))
        return fail ("the output '" + options.output + "' would overwrite the input");
    if (const auto check = checkTrackExport (options.exportSettings, output); check.failed())
        return fail ("cannot write '" + options.output + "': " + check.getErrorMessage().toStdString());

    const auto showProgress = ! options.quiet && isatty (STDERR_FILENO) != 0;
    if (options.quiet)
        setDiagnosticSink ({});
    else
        setDiagnosticSink ([showProgress] (const std::string& line) { std::cerr << (showProgress ? "\r\033[K" : "") << line << "\n"; });

    auto processor = std::make_shared<ProcessorTypeI>();
    initialiseAppData (processor);

    const auto* preset = findPreset (*processor, options.presetName);
    if (preset == nullptr)
        return fail (options.presetName ? "there is no preset named '" + *options.presetName + "' (see velmora-cli presets)"
                                        : "the presets file holds no preset (see velmora-cli presets)");

    auto parameters = controlParameters (*preset);
    for (const auto& [index, value] : options.parameterOverrides)
        parameters[(size_t) index] = value;
    writeMasteringParameters (parameters);

    processor->setSourceFile (std::make_shared<juce::File> (input));
    processor->loadFile();
    if (processor->status.load() != Loaded)
        return fail ("cannot load '" + options.input + "': " + processor->loadFailureReason.toStdString());
    for (const auto& warning : processor->loadWarnings)
        std::cerr << "velmora-cli: warning: '" << options.input << "': " << warning << "\n";

    processor->targetSampleRate = options.targetSampleRate;
    processor->processSelection = options.selection.has_value();
    if (options.selection)
    {
        processor->selectionStart = options.selection->first;
        processor->selectionEnd = options.selection->second;
    }

    ProgressDisplay progress (showProgress);
    runJob (processor, interrupted, progress);
    if (interrupted)
    {
        std::cerr << "velmora-cli: interrupted; nothing was written\n";
        return interruptedStatus;
    }
    if (processor->status.load() != Processed)
        return fail ("cannot master '" + options.input + "': " + processor->jobFailureReason.toStdString());

    const auto track = processor->getProcessedBuffer();
    const auto written = writeProcessedTrack (*track, processor->targetSampleRate, options.exportSettings, output, &interrupted);
    if (written.failed() && interrupted)
    {
        std::cerr << "velmora-cli: interrupted; nothing was written\n";
        return interruptedStatus;
    }
    if (written.failed())
        return fail ("cannot write '" + options.output + "': " + written.getErrorMessage().toStdString());

    std::cout << options.output << ": " << formatDuration (track->getNumSamples() / processor->targetSampleRate) << ", "
              << (int) processor->targetSampleRate << " Hz, peak " << formatPeak (track->getMagnitude (0, track->getNumSamples()))
              << std::endl;
    return 0;
}

int runPresetsCommand()
{
    // Only warnings about the data files are written while reading them.
    setDiagnosticSink ([] (const std::string& line) { std::cerr << line << "\n"; });
    auto processor = std::make_shared<ProcessorTypeI>();
    initialiseAppData (processor);

    for (const auto& preset : processor->presets)
    {
        std::cout << preset.name << "\t" << (preset.isProtected ? "protected" : "user");
        const auto values = presetParameters (preset);
        for (int i = 0; i < masteringParameterCount; ++i)
            std::cout << "\t" << masteringParameterName (i) << "=" << formatPresetNumber (values[(size_t) i]);
        std::cout << "\n";
    }
    return 0;
}
