#pragma once

#include "engine/analysis/LongTermSpectrum.h"

#include <utility>
#include <vector>

// How far to turn a master's mid and side, band by band (the long-term
// spectrum's bands), to give it a reference's tonal balance and width.
// Both spectra are smoothed over a third of an octave first, so that the
// notes and instruments of either track are not copied, and every boost
// or cut is limited.
struct CorrectionCurve
{
    static constexpr double smoothingOctaves = 1.0 / 3.0;
    static constexpr double limitDb = 12.0;
    // Outside these the curve holds its edge values: below, the rumble of
    // either track; above, where lossy references lose their top octave.
    static constexpr double lowestHz = 20.0, highestHz = 16000.0;

    std::vector<double> midDb, sideDb;

    // A curve's gain between band centres, straight in log frequency.
    static double gainDbAt (const std::vector<double>& curve, double hz);

    // The mid's largest gain, in dB, and the frequency of its band.
    std::pair<double, double> largestBoost() const;
};

// The curve that takes `master` to `reference`'s balance: the mid to the
// reference's mid, the side to the reference's side, all turned by one gain
// that keeps the mid's power (the level is not the curve's to change), then
// all of the side by one more gain (limited too) to the reference's
// side-to-mid balance. A master with no side (mono) keeps it so: width is
// not made out of nothing.
CorrectionCurve correctionTowards (const LongTermSpectrum& master, const LongTermSpectrum& reference);

// The same for a master measured with `applied` already shaping it: the
// whole curve, `applied` and what is still off, each band limited again.
CorrectionCurve correctionTowards (const LongTermSpectrum& master, const LongTermSpectrum& reference, const CorrectionCurve& applied);
