#include "ReferenceMatching.h"

#include <cmath>

namespace
{
// A boost smaller than this is not what holds a target back.
constexpr double minimumNamedBoostDb = 1.0;

// A change to the correction no band moves by this much is not heard: not
// worth mastering again for.
constexpr double smallestRefinementDb = 0.5;

bool changesAudibly (const CorrectionCurve& from, const CorrectionCurve& to)
{
    for (size_t band = 0; band < from.midDb.size(); ++band)
        if (std::abs (to.midDb[band] - from.midDb[band]) >= smallestRefinementDb
            || std::abs (to.sideDb[band] - from.sideDb[band]) >= smallestRefinementDb)
            return true;
    return false;
}

juce::String boostHoldingBack (const CorrectionCurve& shaping)
{
    const auto [boostDb, hz] = shaping.largestBoost();
    if (boostDb < minimumNamedBoostDb)
        return {};
    return "; the tone correction toward the reference boosts " + juce::String (boostDb, 1) + " dB at "
           + juce::String (juce::roundToInt (hz)) + " Hz ahead of the limiters, which hold the peaks it raises";
}
}

LoudnessSearch masterToReference (
    const LongTermSpectrum& reference, double targetLufs, float chosenDrive,
    const std::function<std::unique_ptr<OfflineMasteringChain> (float, std::shared_ptr<const MidSideCorrection>)>& masterAt,
    DriveRange range)
{
    auto measured = masterAt (chosenDrive, nullptr);
    if (measured == nullptr)
        return { nullptr, 1, chosenDrive, {} };

    // A silent master has no balance to correct; the search says it is silent.
    const auto spectrum = measured->processedSpectrum();
    if (! spectrum)
        return searchLoudness (targetLufs, chosenDrive, [&] (float drive)
                               { return measured != nullptr ? std::move (measured) : masterAt (drive, nullptr); }, range);

    // The correction shapes the input, ahead of the dynamics: the limiters
    // hold the peaks its boosts raise, and the drive wins that loudness back.
    // The dynamics move the balance a little, so the pass found is measured
    // once more and the rest joins the correction for a second search.
    const auto rate = measured->sampleRate();
    measured.reset();
    auto passes = 1;
    auto shaping = correctionTowards (*spectrum, reference);
    LoudnessSearch search { nullptr, 0, chosenDrive, {} };
    for (int round = 0; round < 2; ++round)
    {
        search.pass.reset();
        const auto shape = std::make_shared<const MidSideCorrection> (shaping, rate);
        search = searchLoudness (targetLufs, search.drive, [&] (float drive) { return masterAt (drive, shape); }, range);
        passes += search.passes;
        const auto settled = search.pass != nullptr && round == 0 ? search.pass->processedSpectrum() : std::nullopt;
        if (! settled)
            break;
        const auto refined = correctionTowards (*settled, reference, shaping);
        if (! changesAudibly (shaping, refined))
            break;
        shaping = refined;
    }
    search.passes = passes;
    if (search.shortfall.isNotEmpty())
        search.shortfall += boostHoldingBack (shaping);
    return search;
}
