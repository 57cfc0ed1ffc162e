#pragma once

#include "BandPlan.h"
#include "MasteringParameters.h"
#include "dsp/Biquad.h"
#include "dsp/Compressor.h"
#include "dsp/DelayLine.h"
#include "dsp/FIRFilter.h"
#include "dsp/Limiter.h"

#include <juce_dsp/juce_dsp.h>

// Where the offline job and the realtime chain differ.
struct NetworkSettings
{
    double sampleRate = 44100.0;
    int firLength = 512;
    bool realtime = false;

    static NetworkSettings offline (double sampleRate, int firLength) { return { sampleRate, firLength, false }; }
    static NetworkSettings forRealtime (double sampleRate) { return { sampleRate, 512, true }; }
};

// The mastering signal path: a linear-phase multiband split with three band
// compressors, a mid/side stage that makes the bass mono, and an output
// section of limiters and keyed compressors. Set up (allocating) before use;
// processFrame never allocates or locks. Nothing compensates its latency.
class MasteringNetwork
{
public:
    void setUp (const ParameterSet& parameters, const NetworkSettings& settings);

    void processFrame (float& left, float& right) noexcept;

    // Parts of setUp, for retuning while the network runs.
    void designFilters (const ParameterSet& parameters);
    void setBandGains (const ParameterSet& parameters);
    void setUpCompressors (const ParameterSet& parameters);
    void setUpLimiters (const ParameterSet& parameters);
    void setUpMonoBassFilter (const ParameterSet& parameters);

private:
    using Lanes = juce::dsp::SIMDRegister<float>;

    struct BandOutputs
    {
        Lanes low, mid, high;
    };

    struct ChannelDynamics
    {
        DSP::Compressor<float> low, mid, high;
        DSP::Limiter<float> loudness, output;
        DSP::Compressor<float> keyed, glue, midKeyed;
    };

    BandOutputs splitBands (Lanes input) noexcept;
    float processOutputSection (ChannelDynamics& dynamics, float x, float midC, float highC) noexcept;

    NetworkSettings settings;
    int lowpassCount = 11;

    // Left in lane 0, right in lane 1: one filter runs both channels.
    std::array<DSP::FIRFilter<Lanes>, BandPlan::maxLowpasses> lowpasses;
    DelayLine<Lanes> dry;
    std::array<Lanes, BandPlan::maxLowpasses + 1> bandGains {};

    std::array<ChannelDynamics, 2> channels;
    Biquad monoBassFilter;
    Biquad sideShelf;
};
