#include "IProcessor.h"

#include "RobustPeak.h"

#include <limits>

IProcessor::IProcessor()
    : sourceBuffer (std::make_shared<Buffer>()),
      processedBuffer (std::make_shared<Buffer>())
{
    formatManager.registerBasicFormats();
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
    if (! file.existsAsFile())
    {
        loadFailureReason = "no such file";
        return false;
    }

    const std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    if (reader == nullptr)
    {
        loadFailureReason = "not a decodable audio file";
        return false;
    }

    if (reader->numChannels == 0 || reader->lengthInSamples > std::numeric_limits<int>::max()
        || reader->sampleRate <= 0.0)
    {
        loadFailureReason = "no usable audio";
        return false;
    }

    const auto channels = (int) reader->numChannels;
    const auto length = (int) reader->lengthInSamples;
    auto buffer = std::make_shared<Buffer> (channels, length);

    if (! reader->read (buffer.get(), 0, length, 0, true, true))
    {
        loadFailureReason = "the audio could not be read to its end";
        return false;
    }

    const auto names = FileNameFields::fromPath (file.getFullPathName());
    fileName = names.fileName;
    filePath = names.filePath;
    fileFolder = names.fileFolder;
    fileExtension = names.fileExtension;
    fileBaseName = names.fileBaseName;

    sourceChannels = channels;
    sourceLength = length;
    sourceSampleRate = reader->sampleRate;
    const auto peak = findRobustPeak (*buffer, robustPeakFraction);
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
