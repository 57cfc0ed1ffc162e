#include "CorrectionCurve.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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
// highestHz where both have bins, the edge values held beyond; not limited.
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
        curve[(size_t) band] = *wanted - *found;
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
    const auto bands = (size_t) LongTermSpectrum::bandCount;
    return correctionTowards (master, reference, { std::vector<double> (bands, 0.0), std::vector<double> (bands, 0.0) });
}

CorrectionCurve correctionTowards (const LongTermSpectrum& master, const LongTermSpectrum& reference, const CorrectionCurve& applied)
{
    const auto midStep = differenceCurve (master, master.mid, reference, reference.mid);
    const auto sideStep = master.hasWidth() ? differenceCurve (master, master.side, reference, reference.side)
                                            : std::vector<double> (midStep.size(), 0.0);

    // The curve changes the balance, not the level: a gain common to every
    // band is the drive's to give, and would only use up the limits. The mid
    // keeps its power; the side moves with it.
    double before = 0.0, after = 0.0;
    for (size_t band = 0; band < midStep.size(); ++band)
    {
        before += master.mid[band];
        after += master.mid[band] * power (midStep[band]);
    }
    const auto level = before > 0.0 && after > 0.0 ? 10.0 * std::log10 (before / after) : 0.0;
    CorrectionCurve correction = applied;
    for (size_t band = 0; band < midStep.size(); ++band)
    {
        correction.midDb[band] = limited (applied.midDb[band] + midStep[band] + level);
        correction.sideDb[band] = std::clamp (applied.sideDb[band] + limited (sideStep[band] + level), -2.0 * CorrectionCurve::limitDb,
                                              2.0 * CorrectionCurve::limitDb);
    }
    if (! master.hasWidth())
    {
        std::fill (correction.sideDb.begin(), correction.sideDb.end(), 0.0);
        return correction;
    }

    // Shaped band by band, the side may still miss the reference's balance
    // (limits, bins outside the bands): what it would be after the curves'
    // change is known exactly, so one more gain, limited on its own, brings it there.
    double mid = 0.0, side = 0.0;
    for (size_t band = 0; band < correction.midDb.size(); ++band)
    {
        mid += master.mid[band] * power (correction.midDb[band] - applied.midDb[band]);
        side += master.side[band] * power (correction.sideDb[band] - applied.sideDb[band]);
    }
    if (mid > 0.0 && side > 0.0)
    {
        const auto balanceDb = reference.sideToMidDb - 10.0 * std::log10 (side / mid);
        for (auto& db : correction.sideDb)
            db += limited (balanceDb);
    }
    return correction;
}

std::pair<double, double> CorrectionCurve::largestBoost() const
{
    auto band = (size_t) std::distance (midDb.begin(), std::max_element (midDb.begin(), midDb.end()));
    const auto lowest = (size_t) std::max (0, LongTermSpectrum::bandAt (lowestHz));
    band = std::max (band, lowest);
    return { midDb.empty() ? 0.0 : midDb[band], LongTermSpectrum::centreHz ((int) band) };
}
