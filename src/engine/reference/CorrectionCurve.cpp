#include "CorrectionCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
double limited (double db)
{
    return std::clamp (db, -CorrectionCurve::limitDb, CorrectionCurve::limitDb);
}

double power (double db)
{
    return std::pow (10.0, db / 10.0);
}

// `master`'s distance from `reference` in each band from lowestHz to
// highestHz where both have bins, the edge values held beyond.
std::vector<double> differenceCurve (const LongTermSpectrum& master, const std::vector<double>& masterBands,
                                     const LongTermSpectrum& reference, const std::vector<double>& referenceBands)
{
    std::vector<double> curve ((size_t) LongTermSpectrum::bandCount, 0.0);
    int first = -1, last = -1;
    const auto lowest = std::max (0, LongTermSpectrum::bandAt (CorrectionCurve::lowestHz));
    const auto highest = std::min (LongTermSpectrum::bandCount - 1, LongTermSpectrum::bandAt (CorrectionCurve::highestHz));
    for (int band = lowest; band <= highest; ++band)
    {
        const auto hz = LongTermSpectrum::centreHz (band);
        const auto wanted = reference.densityDb (referenceBands, hz, CorrectionCurve::smoothingOctaves);
        const auto found = master.densityDb (masterBands, hz, CorrectionCurve::smoothingOctaves);
        if (! wanted || ! found)
            continue;
        curve[(size_t) band] = limited (*wanted - *found);
        first = first < 0 ? band : first;
        last = band;
    }
    if (first < 0)
        return curve;
    std::fill (curve.begin(), curve.begin() + first, curve[(size_t) first]);
    std::fill (curve.begin() + last + 1, curve.end(), curve[(size_t) last]);
    return curve;
}
}

double CorrectionCurve::gainDbAt (const std::vector<double>& curve, double hz)
{
    const auto position = LongTermSpectrum::bandsPerOctave * std::log2 (std::max (hz, 1.0) / 1000.0) + LongTermSpectrum::bandsBelow1k;
    const auto lower = std::clamp ((int) std::floor (position), 0, (int) curve.size() - 1);
    const auto upper = std::min (lower + 1, (int) curve.size() - 1);
    const auto share = std::clamp (position - lower, 0.0, 1.0);
    return curve[(size_t) lower] + share * (curve[(size_t) upper] - curve[(size_t) lower]);
}

CorrectionCurve correctionTowards (const LongTermSpectrum& master, const LongTermSpectrum& reference)
{
    CorrectionCurve correction;
    correction.midDb = differenceCurve (master, master.mid, reference, reference.mid);
    if (! master.hasWidth())
    {
        correction.sideDb.assign (correction.midDb.size(), 0.0);
        return correction;
    }
    correction.sideDb = differenceCurve (master, master.side, reference, reference.side);

    // Shaped band by band, the side may still miss the reference's balance
    // (limits, bins outside the bands): what it would be after the curves
    // is known exactly, so one more gain, limited on its own, brings it there.
    double mid = 0.0, side = 0.0;
    for (size_t band = 0; band < correction.midDb.size(); ++band)
    {
        mid += master.mid[band] * power (correction.midDb[band]);
        side += master.side[band] * power (correction.sideDb[band]);
    }
    if (mid > 0.0 && side > 0.0)
    {
        const auto balanceDb = reference.sideToMidDb - 10.0 * std::log10 (side / mid);
        for (auto& db : correction.sideDb)
            db += limited (balanceDb);
    }
    return correction;
}
