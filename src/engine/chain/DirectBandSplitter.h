#pragma once

#include "BandBlock.h"
#include "BandPlan.h"
#include "dsp/DelayLine.h"
#include "dsp/FIRFilter.h"

#include <juce_dsp/juce_dsp.h>

// The band split as written: every lowpass run on its own, bands taken as
// differences of neighbouring lowpasses, scaled and summed into groups.
// Left and right share each filter in lanes 0 and 1. Slow; kept as the
// reference the grouped split is checked against.
class DirectBandSplitter
{
public:
    // Also takes the plan's band gains.
    void design (const BandPlan& plan, int firLength, double sampleRate);
    void setGains (const BandPlan& plan);

    void process (const float* left, const float* right, int frames, BandBlock& out) noexcept;

private:
    using Lanes = juce::dsp::SIMDRegister<float>;

    int lowpassCount = 11;
    std::array<DSP::FIRFilter<Lanes>, BandPlan::maxLowpasses> lowpasses;
    DelayLine<Lanes> dry;
    std::array<Lanes, BandPlan::maxLowpasses + 1> bandGains {};
};
