#pragma once

#include "BandBlock.h"
#include "BandPlan.h"
#include "DirectBandSplitter.h"
#include "DriveInput.h"
#include "GroupedBandSplitter.h"
#include "engine/parameters/MasteringParameters.h"
#include "dsp/Biquad.h"
#include "dsp/Compressor.h"
#include "dsp/HalfBandOversampling.h"
#include "dsp/Limiter.h"

// Where the offline job and the realtime chain differ, and which band split runs.
struct NetworkSettings
{
    enum class BandSplit
    {
        grouped,     // three filters per channel: the one the program uses
        partitioned, // grouped, by partitioned FFT convolution: the plugin's, a partition late
        direct       // every lowpass on its own: the reference for tests and benchmarks
    };

    double sampleRate = 44100.0;
    int firLength = 512;
    bool realtime = false;
    BandSplit bandSplit = BandSplit::grouped;
    int maxBlockFrames = 4096;
    // The output section runs at this multiple of the rate (1, 2 or 4), so
    // that its limiters' gain changes do not fold back into the band; its
    // times stay in milliseconds. The band compressors' slower gains stay at
    // the rate, where their detectors follow the crests.
    int oversampling = 1;

    double dynamicsRate() const noexcept { return sampleRate * oversampling; }

    static NetworkSettings offline (double sampleRate, int firLength) { return { sampleRate, firLength, false }; }
    static NetworkSettings forRealtime (double sampleRate, BandSplit split = BandSplit::grouped)
    {
        return { sampleRate, 512, true, split };
    }
};

// The mastering signal path: a linear-phase multiband split with three band
// compressors, a mid/side stage that makes the bass mono, and an output
// section of limiters and keyed compressors. Set up (allocating) before use;
// processing never allocates or locks. It does not compensate its own
// latency; latencyFrames says how late its output is, for callers that do.
//
// It runs a block of up to maxBlockFrames frames at a time, in three steps:
// the band split with the band compressors, per channel; the mid/side
// stage, which joins the channels frame by frame; the output section, per
// channel again. The per-channel steps of the two channels may run on two
// threads at once. The result is the same as running frame by frame.
class MasteringNetwork
{
public:
    void setUp (const ParameterSet& parameters, const NetworkSettings& settings);

    // How many frames the output lags the input once set up: the band split's
    // dry delay plus the lookaheads of the dynamics in series after it.
    int latencyFrames() const noexcept;

    // In place, any number of frames.
    void processBlock (float* left, float* right, int frames) noexcept;
    void processFrame (float& left, float& right) noexcept;

    // The three steps of processBlock, for up to maxBlockFrames frames.
    void splitBlock (const float* left, const float* right, int frames) noexcept;
    void splitChannel (int channel, const float* input, int frames) noexcept; // grouped split only
    void mixMidSide (int frames) noexcept;
    void finishChannel (int channel, float* output, int frames) noexcept;

    // finishChannel, also keeping what the stages after the LOUDNESS drive
    // take in, as the frames from `frame` on of `keep`. Not oversampled.
    void finishChannel (int channel, float* output, int frames, DriveInput::Channel& keep, int frame);
    // The stages after the drive alone, from the kept frames from `frame` on
    // (`keptMix` read back from `kept`): what finishChannel gave at this
    // network's drive.
    void finishChannelFrom (int channel, const DriveInput::Channel& kept, const float* keptMix, int frame, float* output, int frames) noexcept;

    // Parts of setUp. designFilters also sets the band gains.
    void designFilters (const ParameterSet& parameters);
    void setUpCompressors (const ParameterSet& parameters);
    void setUpLimiters (const ParameterSet& parameters);
    void setUpMonoBassFilter (const ParameterSet& parameters);

    // Retuning a running realtime network without a gap, in place, on the
    // thread that runs it: nothing here allocates.
    void retuneBandSplit (const ParameterSet& parameters) noexcept;
    void setCompressionRatios (const ParameterSet& parameters) noexcept;
    // The loudness limiters' drive and release; the output limiters keep theirs.
    void setLoudness (const ParameterSet& parameters) noexcept;

private:
    // The dynamics run a stage at a time over chunks of this many samples.
    static constexpr int dynamicsChunk = 1024;
    // The raised output section runs over pieces of at most this many
    // samples of its rate.
    static constexpr int raisedPieceSamples = 16384;

    struct ChannelDynamics
    {
        DSP::Compressor<float> low, mid, high;
        DSP::Limiter<float> loudness, output;
        DSP::Compressor<float> keyed, glue, midKeyed;
        // A chunk's detector values, up to five detectors' side by side, and
        // the keyed compressor's control.
        std::array<std::array<float, dynamicsChunk>, 5> values;
        std::array<float, dynamicsChunk> control;
    };

    // The compressed mix and the groups that key the output section, from
    // frame `start` of the block on, raised into raisedBands.
    void raiseForOutputSection (int channel, int start, int frames) noexcept;
    // How many of a block's frames the raised output section takes at a time.
    int raisedPieceFrames() const noexcept;
    void setUpOversampling();
    // The dynamics' lookaheads in series, in samples of their rate.
    int lookaheadDelays() const noexcept;
    void compressBands (int channel, int frames) noexcept;

    // The output section over one channel's mix. Its keyed compressors follow
    // the mid and high groups given, or none to replay noted gains, and are
    // finished by steps (compressor, chunk in place, its first frame of the
    // block, its length, its detector's values).
    template <typename KeyedStep, typename MidKeyedStep>
    void runOutputSection (int channel, const float* mix, const float* mid, const float* high, float* output, int frames,
                           KeyedStep keyedStep, MidKeyedStep midKeyedStep);

    float loudnessReleaseMs (const ParameterSet& parameters) const;

    NetworkSettings settings;
    GroupedBandSplitter groupedSplitter;
    DirectBandSplitter directSplitter;
    BandBlock bands;
    BandBlock raisedBands;
    struct ChannelRates
    {
        DSP::Upsampler mixUp, midUp, highUp;
        DSP::Downsampler outputDown;
        std::vector<float> raisedOutput;
    };
    std::array<ChannelRates, 2> rates;

    std::array<ChannelDynamics, 2> channels;
    Biquad monoBassFilter;
    bool monoBassActive = false;
    Biquad sideShelf;
};
