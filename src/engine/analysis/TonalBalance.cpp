/*
 * Sums the narrow bands of a long-term spectrum into octaves and gives their mid and side power in
 * dB, carrying over the overall width and loud duration.
 */
#include "TonalBalance.h"

#include <cmath>

TonalBalance tonalBalanceOf (const LongTermSpectrum& spectrum)
{
    TonalBalance balance;
    constexpr auto halfOctave = LongTermSpectrum::bandsPerOctave / 2;
    for (size_t octave = 0; octave < balance.midDb.size(); ++octave)
    {
        const auto centre = LongTermSpectrum::bandAt (TonalBalance::bandCentres[octave]);
        double mid = 0.0, side = 0.0;
        // Takes 24 bands, from 12 below the centre to 11 above. Centres lie 24 bands apart, from
        // 24 to 240, so octaves share no band and the indices stay within the spectrum's 264.
        for (auto band = centre - halfOctave; band < centre + halfOctave; ++band)
        {
            mid += spectrum.mid[(size_t) band];
            side += spectrum.side[(size_t) band];
        }
        balance.hasContent[octave] = mid > 0.0;
        balance.midDb[octave] = 10.0 * std::log10 (std::max (mid, 1.0e-30));
        balance.sideDb[octave] = 10.0 * std::log10 (std::max (side, 1.0e-30));
    }
    balance.sideToMidDb = spectrum.sideToMidDb;
    balance.loudSeconds = spectrum.loudSeconds;
    return balance;
}
