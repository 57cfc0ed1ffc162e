#include "IProcessor.h"

#include "RobustPeak.h"
#include "TrackBuffer.h"
#include "UnreadableAudio.h"
#include "persistence/FileReplacement.h"

#include <cmath>
#include <limits>

namespace
{
bool isUncompressed (const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
}

bool hasSupportedSampleSize (const juce::AudioFormatReader& reader)
{
    const auto bits = reader.bitsPerSample;
    return ! isUncompressed (reader) || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The file's size bounds what it can contain, whatever its header says:
// uncompressed formats take a fixed number of bytes a frame; a FLAC frame
// of at least 8 + channels bytes holds at most 65535 frames, an MP3 frame of
// at least 16 bytes at most 1152.
juce::int64 framesTheFileCanHold (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto channels = (juce::int64) reader.numChannels;
    if (reader.getFormatName() == "FLAC file")
        return file.getSize() / (8 + channels) * 65535;
    if (reader.getFormatName() == "MP3 file")
        return file.getSize() / 16 * 1152;

    const auto bytesPerFrame = channels * (juce::int64) ((reader.bitsPerSample + 7) / 8);
    if (! isUncompressed (reader) || bytesPerFrame <= 0)
        return std::numeric_limits<juce::int64>::max();
    return file.getSize() / bytesPerFrame;
}

// The decoded track, the processed one and the work between them must fit:
// half of the memory for the source alone is the most that can work.
bool fitsInMemory (int channels, juce::int64 length)
{
    const auto bytes = (double) channels * (double) length * sizeof (float);
    return bytes <= (double) juce::SystemStats::getMemorySizeInMegabytes() * 1024.0 * 1024.0 / 2.0;
}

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

    // Readers are chosen by the name's extension first; a name may lie, so
    // every reader is then tried on the content.
    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));
    const auto namedRightly = reader != nullptr;
    if (reader == nullptr)
        reader.reset (formatManager.createReaderFor (file.createInputStream()));
    if (reader == nullptr)
    {
        loadFailureReason = whyAudioIsUnreadable (file);
        return false;
    }

    if (reader->numChannels == 0 || reader->sampleRate <= 0.0)
    {
        loadFailureReason = "no usable audio";
        return false;
    }
    if (! hasSupportedSampleSize (*reader))
    {
        // The reader would leave such samples unwritten.
        loadFailureReason = "its " + juce::String (reader->bitsPerSample) + "-bit samples are not supported (8, 16, 24 or 32 bits are)";
        return false;
    }

    const auto channels = (int) reader->numChannels;
    const auto held = std::min (reader->lengthInSamples, framesTheFileCanHold (*reader, file));
    if (held <= 0)
    {
        loadFailureReason = "it holds no audio";
        return false;
    }

    // A compressed file's header may claim far more than it holds, and the
    // reader fills what is missing with zeros: refuse what memory cannot take.
    const auto hours = juce::String ((double) reader->lengthInSamples / reader->sampleRate / 3600.0, 1);
    if (! fitsInMemory (channels, held))
    {
        loadFailureReason = "there is not enough memory to load it (it declares " + hours + " hours)";
        return false;
    }
    if (held > std::numeric_limits<int>::max())
    {
        loadFailureReason = "it is too long to load (it declares " + hours + " hours)";
        return false;
    }
    const auto length = (int) held;

    std::shared_ptr<Buffer> buffer;
    try
    {
        buffer = makeTrackBuffer (channels, length);
        if (! reader->read (buffer.get(), 0, length, 0, true, true))
        {
            loadFailureReason = "the audio could not be read to its end";
            return false;
        }
    }
    catch (const std::bad_alloc&)
    {
        loadFailureReason = "there is not enough memory to load it";
        return false;
    }

    juce::StringArray warnings;
    if (! namedRightly)
        warnings.add ("its name says " + file.getFileExtension() + " but it is a " + reader->getFormatName() + "; it was read as one");
    if (length < reader->lengthInSamples)
        warnings.add ("the file ends " + juce::String ((double) (reader->lengthInSamples - length) / reader->sampleRate, 2)
                      + " s before the length its header declares; the audio it holds was loaded");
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
    sourceSampleRate = reader->sampleRate;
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
