#include "ReferenceMatching.h"

namespace
{
// What the last correction may cost in loudness, about: a third of a LU
// was seen, on tracks far from their reference.
constexpr double refinementHeadroomLu = 0.5;
}

LoudnessSearch masterToReference (
    const LongTermSpectrum& reference, double targetLufs, float chosenDrive,
    const std::function<std::unique_ptr<OfflineMasteringChain> (float, std::shared_ptr<const MidSideCorrection>)>& masterAt)
{
    auto measured = masterAt (chosenDrive, nullptr);
    if (measured == nullptr)
        return { nullptr, 1, {} };

    std::shared_ptr<const MidSideCorrection> correction;
    if (const auto spectrum = measured->processedSpectrum())
    {
        correction = std::make_shared<const MidSideCorrection> (correctionTowards (*spectrum, reference), measured->sampleRate());
        if (! measured->correct (correction))
            return { nullptr, 1, {} };
    }

    if (correction == nullptr)
        return searchLoudness (targetLufs, chosenDrive, [&] (float) { return std::move (measured); });

    // The search starts at the chosen drive: the pass in hand. It aims a
    // little above the target, for the last correction to take back.
    auto search = searchLoudness (targetLufs + refinementHeadroomLu, chosenDrive,
                                  [&] (float drive) { return measured != nullptr ? std::move (measured) : masterAt (drive, correction); });
    if (search.pass == nullptr)
        return search;

    // The drive it settled on shapes the master a little differently from
    // the pass that was measured: measured again, the rest is corrected.
    // Not when even the full drive fell short: the correction's peaks would
    // cost loudness there is no drive left to win back.
    if (const auto spectrum = search.shortfall.isEmpty() ? search.pass->processedSpectrum() : std::nullopt)
        if (! search.pass->correct (std::make_shared<const MidSideCorrection> (correctionTowards (*spectrum, reference),
                                                                               search.pass->sampleRate())))
            return { nullptr, search.passes, {} };
    search.shortfall = bringDownTo (*search.pass, targetLufs);
    return search;
}
