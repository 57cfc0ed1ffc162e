#include "IProcessor.h"

#include "engine/chain/RobustPeak.h"
#include "engine/track/TrackDecoding.h"
#include "persistence/FileReplacement.h"

#include <cmath>

namespace
{
// One pass over a decoded track: samples that are not numbers become 0,
// and the sample peak of what remains is measured.
struct SampleScan
{
    int replaced = 0;
    float peak = 0.0f;
};

// Branch-free, so the compiler vectorises the repair; the peak is then
// found with the vector operations.
SampleScan repairAndMeasure (juce::AudioBuffer<float>& buffer)
{
    SampleScan scan;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto count = buffer.getNumSamples();
        int replaced = 0;
        for (int i = 0; i < count; ++i)
        {
            const auto finite = std::isfinite (samples[i]);
            replaced += finite ? 0 : 1;
            samples[i] = finite ? samples[i] : 0.0f;
        }
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, count);
        scan.replaced += replaced;
        scan.peak = std::max ({ scan.peak, range.getEnd(), -range.getStart() });
    }
    return scan;
}
}

IProcessor::IProcessor()
    : sourceBuffer (std::make_shared<Buffer>()),
      processedBuffer (std::make_shared<Buffer>())
{
}

void IProcessor::processRealtime (const float* const*, int, float* const*, int, int) {}

void IProcessor::prepareRealtime (double) {}

bool IProcessor::claimStatus (ProcessorStatus next, int& previous)
{
    previous = status.load();
    while (previous != Loading && previous != Processing)
        if (status.compare_exchange_weak (previous, next))
            return true;
    return false;
}

void IProcessor::announceStatus (int newStatus)
{
    status = newStatus;
    statusChanged = true;
    const std::lock_guard<std::mutex> hold (listenerLock);
    if (listener != nullptr)
        listener->processorStateChanged();
}

void IProcessor::setListener (ProcessorListener* newListener)
{
    const std::lock_guard<std::mutex> hold (listenerLock);
    listener = newListener;
}

bool IProcessor::claimLoad()
{
    int previous = Idle;
    if (! claimStatus (Loading, previous))
        return false;
    // No load or job runs here, so an old cancel request must not stop this load.
    cancelRequested = false;
    statusBeforeLoad = previous;
    announceStatus (Loading);
    return true;
}

void IProcessor::loadClaimedFile()
{
    const auto file = getSourceFile();
    const auto loaded = file != nullptr && decode (*file);
    if (file == nullptr)
        loadFailureReason = "no file chosen";
    if (loaded)
        loadFailureReason = {};

    announceStatus (loaded || statusBeforeLoad != Idle ? Loaded : Idle);
}

bool IProcessor::loadFile()
{
    if (! claimLoad())
        return false;
    loadClaimedFile();
    return true;
}

bool IProcessor::claimJob()
{
    for (auto previous = status.load(); previous != Loading && previous != Processing;)
    {
        // No job runs here, so an old cancel request must not reach the next one.
        cancelRequested = false;
        if (status.compare_exchange_weak (previous, Processing))
        {
            announceStatus (Processing);
            return true;
        }
    }
    return false;
}

void IProcessor::cancel()
{
    cancelRequested = true;
}

bool IProcessor::decode (const juce::File& file)
{
    if (file.isDirectory())
    {
        loadFailureReason = "it is a folder";
        return false;
    }
    if (! file.existsAsFile())
    {
        loadFailureReason = "no such file";
        return false;
    }
    if (! isRegularFile (file))
    {
        // Reading a pipe or a device could wait for ever.
        loadFailureReason = "it is not a regular file (a device or a pipe, say)";
        return false;
    }
    if (! file.hasReadAccess())
    {
        loadFailureReason = "permission denied";
        return false;
    }

    auto decoded = decodeTrack (file, cancelRequested);
    if (decoded.buffer == nullptr)
    {
        loadFailureReason = decoded.failure;
        return false;
    }
    auto buffer = std::move (decoded.buffer);
    const auto channels = buffer->getNumChannels();
    const auto length = buffer->getNumSamples();
    auto warnings = decoded.warnings;
    const auto scan = repairAndMeasure (*buffer);
    if (scan.replaced > 0)
        warnings.add (juce::String (scan.replaced) + " samples were not numbers (NaN or infinite) and were loaded as silence");

    const auto names = FileNameFields::fromPath (file.getFullPathName());
    fileName = names.fileName;
    filePath = names.filePath;
    fileFolder = names.fileFolder;
    fileExtension = names.fileExtension;
    fileBaseName = names.fileBaseName;

    sourceChannels = channels;
    sourceLength = length;
    sourceSampleRate = decoded.sampleRate;
    const auto peak = findRobustPeak (*buffer, robustPeakFraction);
    if (channels > 2)
        warnings.add ("it has " + juce::String (channels) + " channels; channels 1 and 2 are used");
    juce::StringArray processingWarnings;
    if (scan.peak == 0.0f)
        warnings.add ("it is silent");
    else if (scan.peak < 0.001f)
    {
        warnings.add ("it is nearly silent (peak " + juce::String (juce::Decibels::gainToDecibels (scan.peak, -300.0f), 1) + " dBFS)");
        processingWarnings.add ("processing raises it by " + juce::String (juce::Decibels::gainToDecibels (normalisationTarget / peak), 1) + " dB");
    }

    loadWarnings = warnings;
    masteringWarnings = processingWarnings;
    robustPeak = peak;
    normalisationGain = normalisationTarget / peak;
    setSourceBuffer (std::move (buffer));
    return true;
}

bool IProcessor::statusChangedSinceLastTick()
{
    const auto current = status.load();
    const auto changed = statusChanged.exchange (false) || current != lastSeenStatus;
    lastSeenStatus = current;
    return changed;
}

bool IProcessor::progressChangedSinceLastTick()
{
    const auto current = progressCounter.load();
    const auto changed = current != lastSeenProgress;
    lastSeenProgress = current;
    return changed;
}

juce::Range<int> IProcessor::processedFrames (int length) const
{
    const auto start = (int) (length * processedStart.load());
    const auto end = (int) (length * processedEnd.load());
    return { start, std::max (start, end) };
}
