#include "IProcessor.h"

#include "engine/chain/RobustPeak.h"
#include "engine/track/SampleRepair.h"
#include "engine/track/TrackDecoding.h"

#include <cmath>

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
    loadFailureReason = whyItCannotBeRead (file);
    if (loadFailureReason.isNotEmpty())
        return false;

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
    const auto scan = repairAndMeasure (*buffer, length);
    warnings.addArray (contentWarnings (scan, channels));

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
    juce::StringArray processingWarnings;
    if (scan.peak > 0.0f && scan.peak < nearlySilentPeak)
        processingWarnings.add ("processing raises it by " + juce::String (juce::Decibels::gainToDecibels (normalisationTarget / peak), 1) + " dB");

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
