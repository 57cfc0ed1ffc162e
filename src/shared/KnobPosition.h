#pragma once

#include <algorithm>
#include <cmath>

// Where a knob comes to rest: its position 0..1 snapped to its step. Shared
// by the knob widget and the engine's preset values, so both agree.
inline float quantiseKnobPosition (float position, float step)
{
    const auto clamped = std::clamp (position, 0.0f, 1.0f);
    return std::clamp (std::roundf (clamped * (1.0f / step)) * step, 0.0f, 1.0f);
}
