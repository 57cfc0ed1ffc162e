#pragma once

#include <optional>
#include <vector>

// The loudness each track of an album is mastered to when the album's
// loudest track goes to `target` and the others keep their loudness
// relative to it, as the sources have it (album gain). Tracks without a
// loudness (silent, or not measured) get none.
std::vector<std::optional<double>> albumTargets (const std::vector<std::optional<double>>& sourceLoudness, double target);
