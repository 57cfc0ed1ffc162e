#include "ReferenceMatching.h"

namespace
{
// What the last correction may cost in loudness, about: a third of a LU
// was seen, on tracks far from their reference.
constexpr double refinementHeadroomLu = 0.5;

// A correction that costs less than this is not what holds a target back.
constexpr double minimumNamedCostLu = 0.1;
}

LoudnessSearch masterToReference (
    const LongTermSpectrum& reference, double targetLufs, float chosenDrive,
    const std::function<std::unique_ptr<OfflineMasteringChain> (float, std::shared_ptr<const MidSideCorrection>)>& masterAt)
{
    auto measured = masterAt (chosenDrive, nullptr);
    if (measured == nullptr)
        return { nullptr, 1, {} };
    const auto nextPass = [&] (float drive, std::shared_ptr<const MidSideCorrection> correction)
    {
        return measured != nullptr ? std::move (measured) : masterAt (drive, std::move (correction));
    };

    // A silent master has no balance to correct; the search says it is silent.
    const auto spectrum = measured->processedSpectrum();
    if (! spectrum)
        return searchLoudness (targetLufs, chosenDrive, [&] (float drive) { return nextPass (drive, nullptr); });

    // The correction comes after the drive: what its boosts add to the
    // peaks the ceiling stage turns down is loudness no drive wins back.
    const auto uncorrected = measured->processedLoudness();
    const auto correction = std::make_shared<const MidSideCorrection> (correctionTowards (*spectrum, reference), measured->sampleRate());
    if (! measured->correct (correction))
        return { nullptr, 1, {} };
    const auto corrected = measured->processedLoudness();
    const auto correctionCostLu = uncorrected && corrected ? *uncorrected - *corrected : 0.0;

    // The search starts at the chosen drive: the pass in hand. It aims a
    // little above the target, for the last correction to take back.
    auto search = searchLoudness (targetLufs + refinementHeadroomLu, chosenDrive,
                                  [&] (float drive) { return nextPass (drive, correction); });
    if (search.pass == nullptr)
        return search;

    // The drive it settled on shapes the master a little differently from
    // the pass that was measured: measured again, the rest is corrected.
    // Not when even the full drive fell short: the correction's peaks would
    // cost loudness there is no drive left to win back.
    if (const auto settled = search.shortfall.isEmpty() ? search.pass->processedSpectrum() : std::nullopt)
        if (! search.pass->correct (std::make_shared<const MidSideCorrection> (correctionTowards (*settled, reference),
                                                                               search.pass->sampleRate())))
            return { nullptr, search.passes, {} };
    search.shortfall = bringDownTo (*search.pass, targetLufs);
    if (search.shortfall.isNotEmpty() && correctionCostLu >= minimumNamedCostLu)
        search.shortfall += "; the tone correction toward the reference takes " + juce::String (correctionCostLu, 1)
                            + " LU of loudness (its boosts raise the peaks the ceiling holds)";
    return search;
}
