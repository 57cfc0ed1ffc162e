/*
 * A first pass finds the loudest measured track, and a second moves every measured track by the
 * same amount.
 */
#include "AlbumGain.h"

#include <algorithm>

std::vector<std::optional<double>> albumTargets (const std::vector<std::optional<double>>& sourceLoudness, double target)
{
    std::optional<double> loudest;
    for (const auto& loudness : sourceLoudness)
        if (loudness && (! loudest || *loudness > *loudest))
            loudest = loudness;

    std::vector<std::optional<double>> targets;
    // With a target of -14, sources at -8 and -11 get -14 and -17.
    for (const auto& loudness : sourceLoudness)
        targets.push_back (loudness ? std::optional<double> (target - (*loudest - *loudness)) : std::nullopt);
    return targets;
}
