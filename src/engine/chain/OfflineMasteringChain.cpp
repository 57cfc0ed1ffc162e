#include "OfflineMasteringChain.h"

#include "MasteringNetwork.h"
#include "Resampling.h"
#include "engine/analysis/TrackAnalysis.h"
#include "engine/processor/MemoryBudget.h"
#include "engine/track/TrackBuffer.h"
#include "dsp/DcBlocker.h"
#include "dsp/TruePeakLimiter.h"
#include "shared/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int outputChannels = 2;

// Progress fields are polled by a screen; ordering against the audio data
// does not matter, so the per-sample stores stay cheap.
constexpr auto relaxed = std::memory_order_relaxed;

// Progress is published, and cancellation checked, once a block: about a
// tenth of a millisecond of work, far below what a screen or a person notices.
constexpr int progressBlock = 4096;

// The source is read in larger steps: a file is decoded a block at a time.
constexpr int sourceBlock = 1 << 16;

// The robust peak's clip, then the normalising gain: x clamped to ±peak, × gain.
void clipAndScale (float* samples, int count, float peak, float gain) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = std::clamp (samples[i], -peak, peak) * gain;
}
}

OfflineMasteringChain::OfflineMasteringChain (ProcessorTypeI& p, const ParameterSet& values,
                                              std::shared_ptr<const MidSideCorrection> inputShaping,
                                              std::shared_ptr<DriveInput> keptInput, NetworkSettings::BandSplit split)
    : processor (p), parameters (values), options (p.masteringOptions), source (p), shaping (std::move (inputShaping)), driveInput (std::move (keptInput))
{
    const bool selectionOnly = processor.processSelection;
    range = selectionOnly ? std::pair (processor.selectionStart.load(), processor.selectionEnd.load()) : std::pair (0.0, 1.0);
    plan = planOfflineJob (parameters, source.length(), processor.sourceSampleRate,
                           processor.targetSampleRate, selectionOnly, range.first, range.second);

    if (! memoryAllows ((size_t) outputChannels * (size_t) plan.outLength * sizeof (float)))
        throw std::bad_alloc();

    networkSettings = NetworkSettings::offline (plan.procRate, plan.firLength);
    networkSettings.bandSplit = split;
    networkSettings.maxBlockFrames = 16384;
    networkSettings.oversampling = options.oversampling;
    // A kept drive input would be the oversampled section's, several times a track.
    if (options.oversampling > 1)
        driveInput = nullptr;
    network.setUp (parameters, networkSettings);
    fedEnd = std::min (plan.outLength, plan.end + network.latencyFrames());

    // Only what lies outside the fed frames stays silent; resampling fills
    // them, so clearing them too would be wasted work.
    if (driveInput != nullptr)
        output = driveInput->takeSpare (outputChannels, plan.outLength);
    if (output == nullptr)
        output = makeTrackBuffer (outputChannels, plan.outLength);
    output->clear (0, plan.start);
    output->clear (fedEnd, plan.outLength - fedEnd);
}

OfflineMasteringChain::~OfflineMasteringChain()
{
    if (driveInput != nullptr && output.use_count() == 1)
        driveInput->giveSpare (std::move (output));
}

bool OfflineMasteringChain::run()
{
    const auto processed = rerunsCheaply() ? applyStagesAfterDrive() : applyAllStages();
    if (! processed)
        return false;
    source.confirmUnchanged();
    // The frames fed past the range were only the network's lead-out.
    output->clear (plan.end, fedEnd - plan.end);
    finalise (detectPeak());
    if (limitsTruePeaks())
        limitTruePeaks();
    return true;
}

std::optional<LongTermSpectrum> OfflineMasteringChain::processedSpectrum() const
{
    LongTermSpectrumMeter meter (plan.procRate);
    meter.add (output->getReadPointer (0, plan.start), output->getReadPointer (1, plan.start), plan.count());
    return meter.result();
}

std::optional<double> OfflineMasteringChain::processedLoudness() const
{
    const juce::AudioBuffer<float> processed (output->getArrayOfWritePointers(), outputChannels, plan.start, plan.count());
    return integratedLoudnessOf (processed, plan.procRate);
}

void OfflineMasteringChain::scaleProcessedRange (float gain)
{
    output->applyGain (plan.start, plan.count(), gain);
}

void OfflineMasteringChain::publish()
{
    processor.targetSampleRate = plan.procRate;
    processor.processedStart = range.first;
    processor.processedEnd = range.second;
    processor.setProcessedBuffer (output, plan.procRate);
}

void OfflineMasteringChain::enterStage (const char* name)
{
    processor.stageName.set (name);
    processor.stageProgress = 0.0f;
    processor.stageFraction = 0.0f;
    processor.stageIndex.store (processor.stageIndex.load (relaxed) + 1);
}

void OfflineMasteringChain::bumpProgress()
{
    processor.progressCounter.store (processor.progressCounter.load (relaxed) + 1, relaxed);
}

void OfflineMasteringChain::setProgress (float stageShare, float overallShare)
{
    processor.stageProgress.store (stageShare, relaxed);
    processor.stageFraction.store (overallShare, relaxed);
}

bool OfflineMasteringChain::cancelled() const
{
    return processor.cancelRequested.load (relaxed);
}

bool OfflineMasteringChain::resample()
{
    processor.stageName.set ("Analog resampling");
    bumpProgress();

    const auto available = std::max (0, source.length() - plan.srcStart);
    const auto count = std::max (0, fedEnd - plan.start);
    std::array<float*, outputChannels> destinations { output->getWritePointer (0) + plan.start, output->getWritePointer (1) + plan.start };
    const auto silenceFrom = [&destinations, count] (int frame)
    {
        for (auto* destination : destinations)
            std::fill (destination + frame, destination + count, 0.0f);
    };

    if (source.channelCount() == 0 || available == 0 || count == 0)
    {
        silenceFrom (0);
        return ! cancelled();
    }
    source.skip (plan.srcStart);

    if (processor.sourceSampleRate == plan.procRate)
    {
        // Equal rates copy the samples untouched; what the source cannot fill stays silent.
        int written = 0;
        while (written < count)
        {
            std::array<float*, outputChannels> into { destinations[0] + written, destinations[1] + written };
            const auto read = source.read (into.data(), std::min (sourceBlock, count - written));
            written += read;
            processor.stageProgress.store ((float) written / (float) count, relaxed);
            if (read == 0 || cancelled())
                break;
            // Decoding a long file takes a while: the screen hears of it.
            if (written < count)
                bumpProgress();
        }
        // A cancelled job's buffer is dropped: clearing its untouched
        // pages would take a second of a long track first.
        if (cancelled())
            return false;
        silenceFrom (written);
        return true;
    }

    return resampleChannels ([this] (float* const* into, int frames) { return source.read (into, frames); }, available,
                             processor.sourceSampleRate, destinations.data(), count, plan.procRate, outputChannels,
                             [this] (float share)
                             {
                                 processor.stageProgress.store (share, relaxed);
                                 bumpProgress();
                                 return ! cancelled();
                             });
}

bool OfflineMasteringChain::normalise()
{
    processor.stageName.set ("Optical compression processing");
    processor.stageIndex = processor.stageIndex + 1;
    bumpProgress();
    enterStage ("Normalisation processing");

    // The robust peak's clip is a non-linear stage at the track's rate: an
    // oversampled chain leaves those rare peaks to its limiters instead.
    const auto peak = options.oversampling > 1 ? std::numeric_limits<float>::max() : processor.robustPeak.load();
    const auto gain = processor.normalisationGain.load();
    const auto count = (float) (fedEnd - plan.start);

    for (int channel = 0; channel < outputChannels; ++channel)
    {
        auto* samples = output->getWritePointer (channel);
        for (int start = plan.start; start < fedEnd; start += progressBlock)
        {
            const auto frames = std::min (progressBlock, fedEnd - start);
            clipAndScale (samples + start, frames, peak, gain);
            const auto share = (float) (start + frames - plan.start) / count;
            setProgress (share, ((float) channel + share) / outputChannels);
            bumpProgress();
        }
        if (cancelled())
            return false;
    }
    return true;
}

bool OfflineMasteringChain::applyAllStages()
{
    if (driveInput != nullptr)
        driveInput->makeRoom (plan.count() + network.latencyFrames());
    return resample() && normalise() && removeDcOffset() && shapeInput() && applyNetwork();
}

template <typename Block>
bool OfflineMasteringChain::runNetworkBlocks (Block&& block)
{
    enterStage ("Signal processing");
    const auto latency = network.latencyFrames();
    const auto maxFrames = networkSettings.maxBlockFrames;
    const auto fedFrames = plan.count() + latency;

    // Frame i of the network's output is frame i − latency of its input, so
    // the first `latency` are dropped and the range's last frames come out
    // while the frames after it, or silence past the track's end, go in.
    std::array<float*, 2> channels { output->getWritePointer (0), output->getWritePointer (1) };
    juce::AudioBuffer<float> result (outputChannels, maxFrames);
    // Taken here: the two threads must not touch the buffer's own state.
    const std::array<float*, 2> results { result.getWritePointer (0), result.getWritePointer (1) };
    for (int fed = 0; fed < fedFrames; fed += maxFrames)
    {
        const auto frames = std::min (maxFrames, fedFrames - fed);
        block (fed, frames, results);

        const auto blockStart = plan.start + fed;
        const auto firstKept = std::max (0, latency - fed);
        if (firstKept < frames)
            for (int c = 0; c < outputChannels; ++c)
                std::copy_n (results[(size_t) c] + firstKept, frames - firstKept,
                             channels[(size_t) c] + blockStart + firstKept - latency);

        const auto share = (float) (fed + frames) / (float) fedFrames;
        setProgress (share, share);
        bumpProgress();
        if (cancelled())
            return false;
    }
    return true;
}

bool OfflineMasteringChain::applyNetwork()
{
    const auto maxFrames = networkSettings.maxBlockFrames;
    const auto keeping = driveInput != nullptr && driveInput->startFilling();
    juce::AudioBuffer<float> input (outputChannels, maxFrames);
    const std::array<const float*, 2> inputs { input.getReadPointer (0), input.getReadPointer (1) };
    const auto done = runNetworkBlocks ([&] (int fed, int frames, const std::array<float*, 2>& results)
    {
        const auto blockStart = plan.start + fed;
        const auto present = std::clamp (fedEnd - blockStart, 0, frames);
        for (int c = 0; c < outputChannels; ++c)
        {
            input.copyFrom (c, 0, output->getReadPointer (c) + blockStart, present);
            input.clear (c, present, frames - present);
        }

        if (networkSettings.bandSplit == NetworkSettings::BandSplit::grouped)
            bothChannels.run ([&] (int c) { network.splitChannel (c, inputs[(size_t) c], frames); });
        else
            network.splitBlock (inputs[0], inputs[1], frames);
        network.mixMidSide (frames);
        bothChannels.run ([&] (int c)
        {
            if (keeping)
                network.finishChannel (c, results[(size_t) c], frames, driveInput->channel (c), fed);
            else
                network.finishChannel (c, results[(size_t) c], frames);
        });
    });
    if (keeping && done)
        driveInput->finishFilling();
    return done;
}

bool OfflineMasteringChain::applyStagesAfterDrive()
{
    // The stages before the drive count as done: the pass that kept the
    // drive input ran them.
    processor.stageIndex = processor.stageIndex + (shaping != nullptr ? 3 : 2) + (options.removeDcOffset ? 1 : 0);
    bumpProgress();
    return runNetworkBlocks ([this] (int fed, int frames, const std::array<float*, 2>& results)
    {
        bothChannels.run ([&] (int c)
        {
            auto& kept = driveInput->channel (c);
            network.finishChannelFrom (c, kept, kept.keptMix (fed, frames), fed, results[(size_t) c], frames);
        });
    });
}

bool OfflineMasteringChain::shapeInput()
{
    if (shaping == nullptr)
        return true;
    enterStage ("Reference matching");
    // The network's lead-out is shaped too: it is the input it hears next.
    return shaping->apply (output->getWritePointer (0), output->getWritePointer (1), plan.start, fedEnd,
                              [this] (float share)
                              {
                                  setProgress (share, share);
                                  bumpProgress();
                                  return ! cancelled();
                              });
}

float OfflineMasteringChain::detectPeak()
{
    enterStage ("Peak detection processing");
    const auto count = (float) plan.count();
    float peak = 0.0f;

    if (truePeakOn() && ! limitsTruePeaks())
    {
        // The reconstructed signal, not a meter's estimate of it, must stay
        // under the ceiling: measured over the processed range alone, from
        // silence to silence.
        for (int channel = 0; channel < outputChannels; ++channel)
        {
            const auto channelPeak = reconstructedPeak (output->getReadPointer (channel, plan.start), plan.count(), plan.procRate,
                                                        [this, channel] (float share)
                                                        {
                                                            const auto overall = ((float) channel + share) / outputChannels;
                                                            setProgress (overall, overall);
                                                            bumpProgress();
                                                            return true;
                                                        });
            peak = std::max (peak, channelPeak.value_or (0.0f));
        }
    }
    else
    {
        for (int start = plan.start; start < plan.end; start += progressBlock)
        {
            const auto frames = std::min (progressBlock, plan.end - start);
            peak = std::max (peak, output->getMagnitude (start, frames));
            const auto share = (float) (start + frames - plan.start) / count;
            setProgress (share, share);
            bumpProgress();
        }
    }
    return peak;
}

void OfflineMasteringChain::finalise (float peak)
{
    enterStage ("Finalising");

    // With no peak found (a silent range, or one too short to examine) the
    // range is made silent rather than scaled by an infinite gain.
    const auto gain = peak > 0.0f ? ceilingGain() / peak : 0.0f;
    const auto count = (float) plan.count();

    for (int channel = 0; channel < outputChannels; ++channel)
    {
        processor.stageName.set ("Finalising channel " + std::to_string (channel));
        writeDiagnosticLine ("Finalising compress channel " + std::to_string (channel));

        auto* samples = output->getWritePointer (channel);
        for (int start = plan.start; start < plan.end; start += progressBlock)
        {
            const auto frames = std::min (progressBlock, plan.end - start);
            juce::FloatVectorOperations::multiply (samples + start, gain, frames);
            processor.stageProgress.store ((float) (start + frames - plan.start) / count, relaxed);
            bumpProgress();
        }
        processor.stageFraction = ((float) channel + processor.stageProgress) / outputChannels;
    }
}

float OfflineMasteringChain::ceilingGain() const
{
    return (float) std::pow (10.0, (double) parameters[MasteringParameter::ceiling] * 0.05);
}

bool OfflineMasteringChain::removeDcOffset()
{
    if (! options.removeDcOffset)
        return true;
    enterStage ("DC offset removal");
    // Forward and backward over the fed frames: no phase shift, so the
    // network hears the music where it was.
    DSP::DcBlocker blocker;
    blocker.prepare (plan.procRate);
    blocker.processWithoutPhaseShift (output->getWritePointer (0, plan.start), output->getWritePointer (1, plan.start), fedEnd - plan.start);
    setProgress (1.0f, 1.0f);
    bumpProgress();
    return ! cancelled();
}

void OfflineMasteringChain::limitTruePeaks()
{
    enterStage ("True peak limiting");
    DSP::TruePeakLimiter limiter;
    limiter.prepare (plan.procRate, progressBlock);
    // A tenth of a dB below: the limiter lets a sudden crest's reconstruction
    // past by up to 0.03 dB, and another reconstruction differs by its
    // filters' ripple and by what it makes of the last hundredth of the band.
    const auto ceiling = ceilingGain() * (float) std::pow (10.0, -0.1 / 20.0);
    const auto latency = limiter.latencyFrames();

    // The limiter's output is late; the range is read ahead of where it is
    // written back, with silence after its end to bring the last frames out.
    juce::AudioBuffer<float> block (outputChannels, progressBlock);
    const auto end = plan.end + latency;
    const auto count = (float) (end - plan.start);
    for (int start = plan.start; start < end; start += progressBlock)
    {
        const auto frames = std::min (progressBlock, end - start);
        const auto present = std::clamp (plan.end - start, 0, frames);
        for (int c = 0; c < outputChannels; ++c)
        {
            block.copyFrom (c, 0, *output, c, start, present);
            block.clear (c, present, frames - present);
        }
        limiter.process (block.getArrayOfWritePointers(), outputChannels, frames, ceiling);

        const auto first = std::max (start - latency, plan.start);
        const auto last = std::min (start + frames - latency, plan.end);
        for (int c = 0; c < outputChannels && first < last; ++c)
            output->copyFrom (c, first, block, c, first - (start - latency), last - first);
        const auto share = (float) (start + frames - plan.start) / count;
        setProgress (share, share);
        bumpProgress();
    }
}
