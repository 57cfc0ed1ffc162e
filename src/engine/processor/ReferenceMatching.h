#pragma once

#include "LoudnessSearch.h"
#include "engine/analysis/LongTermSpectrum.h"

// Masters to a reference: one pass at the chosen drive as usual, then the
// master's own long-term spectrum against the reference's gives the
// correction, which shapes the input of every pass of a search for
// `targetLufs` (the reference's loudness, unless another was asked for),
// ahead of the dynamics. The pass that search settles on is measured again;
// what is still off joins the correction, and a second search from its
// drive gives the master. A target out of reach names the correction's
// largest boost. `masterAt` runs one pass at a drive with a shaping of its
// input (or none) and gives it back finished, or null when stopped.
LoudnessSearch masterToReference (
    const LongTermSpectrum& reference, double targetLufs, float chosenDrive,
    const std::function<std::unique_ptr<OfflineMasteringChain> (float drive, std::shared_ptr<const MidSideCorrection> shaping)>& masterAt,
    DriveRange range = {});
