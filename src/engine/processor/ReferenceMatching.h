#pragma once

#include "LoudnessSearch.h"
#include "engine/analysis/LongTermSpectrum.h"

// Masters to a reference: one pass at the chosen drive as usual, then the
// master's own long-term spectrum against the reference's gives the
// correction, which shapes that pass and every pass of the search for
// `targetLufs` (the reference's loudness, unless another was asked for).
// The pass the search settles on is measured and corrected once more, then
// brought to the target.
// `masterAt` runs one pass at a drive with a correction (or none) and
// gives it back finished, or null when stopped.
LoudnessSearch masterToReference (
    const LongTermSpectrum& reference, double targetLufs, float chosenDrive,
    const std::function<std::unique_ptr<OfflineMasteringChain> (float drive, std::shared_ptr<const MidSideCorrection>)>& masterAt);
