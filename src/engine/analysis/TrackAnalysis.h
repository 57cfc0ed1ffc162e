#pragma once

#include "shared/ParallelPair.h"
#include "LoudnessMeter.h"
#include "dsp/TruePeakMeter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// What a delivery check reads from a track: loudness as EBU R128 measures
// it, the true peak as ITU-R BS.1770-4 does (the largest of any channel's),
// and the sample peak. Loudness values are missing where there is nothing to
// measure: silence, or a track shorter than the measure's window.
struct TrackAnalysis
{
    std::optional<double> integratedLufs;
    std::optional<double> loudnessRangeLu;
    std::optional<double> maxMomentaryLufs;
    std::optional<double> maxShortTermLufs;
    double truePeakDbtp = -HUGE_VAL;
    double samplePeakDbfs = -HUGE_VAL;
    double seconds = 0.0;
    double sampleRate = 0.0;
    int channels = 0;
};

// Measures a track fed in blocks, in order. Loudness takes the first two
// channels (it is defined for mono and stereo); peaks take every channel.
// Loudness and peaks are measured on two threads at once.
class TrackAnalyser
{
public:
    TrackAnalyser (double sampleRate, int numChannels);

    void add (const juce::AudioBuffer<float>& block, int startFrame, int numFrames);
    TrackAnalysis result() const;

private:
    double rate;
    int channels;
    juce::int64 frames = 0;
    float samplePeak = 0.0f;
    LoudnessMeter loudness { LoudnessMeter::GatedResults::atTheEnd };
    std::vector<TruePeakMeter> truePeaks;
    ParallelPair loudnessAndPeaks;
};

// The `frames` of `track`. `progress` hears the share done now and then;
// nothing comes back once `interrupted` turns true.
std::optional<TrackAnalysis> analyseTrack (const juce::AudioBuffer<float>& track, double sampleRate, juce::Range<int> frames,
                                           const std::function<void (float)>& progress = {},
                                           const std::atomic<bool>* interrupted = nullptr);

// The integrated loudness alone, without the peaks' cost.
std::optional<double> integratedLoudnessOf (const juce::AudioBuffer<float>& track, double sampleRate);

// A file as written, read a block at a time; nothing when it cannot be read
// or once `interrupted` turns true.
std::optional<TrackAnalysis> analyseAudioFile (const juce::File& file, const std::atomic<bool>* interrupted = nullptr);
