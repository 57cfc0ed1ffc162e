#include "ReferenceMatching.h"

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

    // The search starts at the chosen drive: the pass in hand.
    return searchLoudness (targetLufs, chosenDrive,
                           [&] (float drive) { return measured != nullptr ? std::move (measured) : masterAt (drive, correction); });
}
