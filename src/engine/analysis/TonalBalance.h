#pragma once

#include "LongTermSpectrum.h"

#include <array>

// A track's tonal balance and width in ten octave bands from 31.5 Hz to
// 16 kHz, read from its long-term spectrum: each band's mid and side power
// relative to the whole mid power, and the side's power relative to the mid's.
struct TonalBalance
{
    static constexpr int bandCount = 10;
    static constexpr std::array<double, bandCount> bandCentres { 31.5, 63.0, 125.0, 250.0, 500.0,
                                                                  1000.0, 2000.0, 4000.0, 8000.0, 16000.0 };

    std::array<double, bandCount> midDb {};
    // False where the track holds nothing at all in a band: above its
    // rate's Nyquist frequency, say.
    std::array<bool, bandCount> hasContent {};
    std::array<double, bandCount> sideDb {};
    double sideToMidDb = 0.0;
    double loudSeconds = 0.0;
};

TonalBalance tonalBalanceOf (const LongTermSpectrum& spectrum);
