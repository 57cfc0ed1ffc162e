/*
 * Loads and jobs claim one atomic status, so only one of them runs at a time. After claimLoad,
 * loadClaimedFile decodes the file, either holding its samples or only measuring them in a stream,
 * and stores the peak, gain and warnings before it announces the outcome. cancel just raises a
 * flag, which the decoding routines are given to watch. The tick methods report changes since
 * their previous call, so each call uses up what it reports.
 */
#include "IProcessor.h"

#include "engine/chain/RobustPeak.h"
#include "engine/track/SampleRepair.h"
#include "engine/track/TrackDecoder.h"
#include "engine/track/TrackDecoding.h"

#include <cmath>
#include <limits>

namespace
{
// What a load finds in a track's samples, held or not.
struct LoadedSamples
{
    std::shared_ptr<juce::AudioBuffer<float>> buffer; // null when not held
    double sampleRate = 0.0;
    int channels = 0;
    int length = 0;
    SampleScan scan;
    float robustPeak = 0.0f;
    juce::StringArray warnings;
    // Empty when the load worked; otherwise decode stops before it replaces anything of the
    // earlier track but the failure reason.
    juce::String failure;
};

LoadedSamples holdSamples (const juce::File& file, float robustPeakFraction, const std::atomic<bool>& stop)
{
    auto decoded = decodeTrack (file, stop);
    LoadedSamples loaded;
    loaded.buffer = std::move (decoded.buffer);
    loaded.sampleRate = decoded.sampleRate;
    loaded.warnings = decoded.warnings;
    loaded.failure = decoded.failure;
    // The failure and warnings are already copied, so this early return carries the reason along.
    if (loaded.buffer == nullptr)
        return loaded;
    loaded.channels = loaded.buffer->getNumChannels();
    loaded.length = loaded.buffer->getNumSamples();
    // Repair has to come before the peak: the counter puts a NaN in its top bin, where it would
    // count as full level.
    loaded.scan = repairAndMeasure (*loaded.buffer, loaded.length);
    loaded.robustPeak = findRobustPeak (*loaded.buffer, robustPeakFraction);
    return loaded;
}

// Takes the same measurements as holdSamples without keeping the samples. The scan and the counter
// both add up over the blocks, so the robust peak does not depend on where one block ends.
LoadedSamples measureSamples (const juce::File& file, float robustPeakFraction, const std::atomic<bool>& stop)
{
    LoadedSamples loaded;
    RobustPeakCounter robustPeak;
    const auto track = streamTrack (file, stop, [] (const TrackDecoder&) {},
                                    [&] (juce::AudioBuffer<float>& block, int frames)
                                    {
                                        loaded.scan.include (repairAndMeasure (block, frames));
                                        for (int channel = 0; channel < block.getNumChannels(); ++channel)
                                            robustPeak.add (block.getReadPointer (channel), frames);
                                    });
    loaded.failure = track.failure;
    // Lengths are held as int from here on, so a track above 2147483647 frames is refused. An
    // earlier failure keeps its own reason.
    if (loaded.failure.isEmpty() && track.length > std::numeric_limits<int>::max())
        loaded.failure = "it is too long to load";
    loaded.sampleRate = track.sampleRate;
    loaded.channels = track.channels;
    loaded.length = (int) std::min<juce::int64> (track.length, std::numeric_limits<int>::max());
    loaded.robustPeak = robustPeak.peak (robustPeakFraction);
    loaded.warnings = track.warnings;
    return loaded;
}
}

IProcessor::IProcessor()
    : sourceBuffer (std::make_shared<Buffer>()),
      processedTrack (std::make_shared<const ProcessedTrack> (ProcessedTrack { std::make_shared<Buffer>() }))
{
}

void IProcessor::processRealtime (const float* const*, int, float* const*, int, int) {}

void IProcessor::prepareRealtime (double) {}

// A failed exchange reloads `previous`, so the loop tests the newest status before it tries again.
// On success `previous` holds the status that was replaced, on failure the Loading or Processing
// that stood in the way.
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
    // The lock is held during the call, so once setListener returns, the old listener is no longer
    // being called. For the same reason a listener must not call setListener from its callback: it
    // would wait for itself.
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

// Call only after claimLoad has succeeded; the announcement at the end is what releases the claim.
void IProcessor::loadClaimedFile()
{
    const auto file = getSourceFile();
    const auto loaded = file != nullptr && decode (*file);
    if (file == nullptr)
        loadFailureReason = "no file chosen";
    if (loaded)
        loadFailureReason = {};

    // A load that fails from Idle goes back to Idle. From another status it ends as Loaded,
    // because decode left the earlier samples and measurements in place. The failure reason is
    // settled first, so a listener can read it.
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
        // Clearing the cancel flag after this exchange could wipe out a cancel meant for this very
        // job.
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

// Everything that can fail for the file itself comes first, and the track's fields are replaced
// only after that.
bool IProcessor::decode (const juce::File& file)
{
    loadFailureReason = whyItCannotBeRead (file);
    if (loadFailureReason.isNotEmpty())
        return false;

    // Taken before the samples are read: if the file is rewritten meanwhile, the stamp no longer
    // fits it and a later comparison shows the change.
    const auto stamp = FileStamp::of (file);
    LoadedSamples loaded;
    try
    {
        loaded = keepSourceInFile ? measureSamples (file, robustPeakFraction, cancelRequested)
                                  : holdSamples (file, robustPeakFraction, cancelRequested);
    }
    catch (const std::bad_alloc&)
    {
        loaded.failure = "there is not enough memory to load it";
    }
    if (loaded.failure.isNotEmpty())
    {
        loadFailureReason = loaded.failure;
        return false;
    }
    auto warnings = loaded.warnings;
    warnings.addArray (contentWarnings (loaded.scan, loaded.channels));

    const auto names = FileNameFields::fromPath (file.getFullPathName());
    fileName = names.fileName;
    filePath = names.filePath;
    fileFolder = names.fileFolder;
    fileExtension = names.fileExtension;
    fileBaseName = names.fileBaseName;

    sourceStamp = stamp;
    sourceChannels = loaded.channels;
    sourceLength = loaded.length;
    sourceSampleRate = loaded.sampleRate;
    const auto peak = loaded.robustPeak;
    juce::StringArray processingWarnings;
    // Complete silence, a peak of exactly 0, gets no such warning. With a target of 1, a robust
    // peak of 0.01 would read as 40.0 dB.
    if (loaded.scan.peak > 0.0f && loaded.scan.peak < nearlySilentPeak)
        processingWarnings.add ("processing raises it by " + juce::String (juce::Decibels::gainToDecibels (normalisationTarget / peak), 1) + " dB");

    loadWarnings = warnings;
    masteringWarnings = processingWarnings;
    robustPeak = peak;
    // The robust peak is never 0: it is at least 1/400, and 2.0 when nothing was counted, so the
    // division stays finite.
    normalisationGain = normalisationTarget / peak;
    // A track kept in its file stores an empty buffer here, which also lets go of the previous
    // track's samples.
    setSourceBuffer (loaded.buffer != nullptr ? std::move (loaded.buffer) : std::make_shared<Buffer>());
    return true;
}

bool IProcessor::statusChangedSinceLastTick()
{
    const auto current = status.load();
    // The flag catches a status that left and came back between two ticks, such as Loaded,
    // Processing, Loaded. The comparison catches one that was claimed but not yet announced.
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
    // The two shares are loaded one after the other and may not belong together; max keeps the
    // range from running backwards. For 1000 frames, 0.25 and 0.5 give 250 to 500.
    return { start, std::max (start, end) };
}

juce::AudioBuffer<float> processedRange (const IProcessor& processor, IProcessor::Buffer& track)
{
    const auto frames = processor.processedFrames (track.getNumSamples());
    // This buffer refers to the track's own memory and copies nothing: writes reach the track,
    // which must outlive it.
    return juce::AudioBuffer<float> (track.getArrayOfWritePointers(), track.getNumChannels(), frames.getStart(), frames.getLength());
}
