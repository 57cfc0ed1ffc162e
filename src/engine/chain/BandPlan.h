#pragma once

#include "engine/parameters/MasteringParameters.h"

#include <array>

// How the knobs map onto the band split: the lowpass cutoffs and the gain of
// each band between them. Offline uses 11 lowpasses, realtime 12.
struct BandPlan
{
    static constexpr int maxLowpasses = 12;

    int lowpassCount = 11;
    std::array<double, maxLowpasses> cutoffsHz {};
    // Band k (1-based) lies between lowpass k and k + 1; the last band is
    // everything above the top lowpass. Index 0 is unused: below the low cut.
    std::array<float, maxLowpasses + 1> gainsDb {};

    int bandCount() const { return lowpassCount; }

    static BandPlan forParameters (const ParameterSet& parameters, bool realtime);
};

float decibelsToGain (float decibels);
