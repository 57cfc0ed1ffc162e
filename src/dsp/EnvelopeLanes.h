#pragma once

#include <array>
#include <cstring>

namespace DSP
{
// Up to four envelope followers stepped side by side in one SSE register:
// the arithmetic of Envelope::follow lane by lane, with no branch on which
// coefficient applies, since a follower rising and falling with the signal
// defeats the branch predictor.
using FloatLanes = float __attribute__ ((vector_size (16)));

inline FloatLanes followLanes (FloatLanes value, FloatLanes x, FloatLanes attack, FloatLanes release) noexcept
{
    using IntLanes = int __attribute__ ((vector_size (16)));
    const auto magnitude = (FloatLanes) ((IntLanes) x & 0x7fffffff);
    return (value - magnitude) * (magnitude > value ? attack : release) + magnitude;
}

// `step` over four samples of each array at a time as lanes, then over
// the rest one by one, with the same arithmetic. Spelled out, since the
// compiler neither vectorises nor drops the branches of a choice between
// two products, which could raise a floating-point exception.
template <typename Step>
void inFours (int frames, Step step) noexcept
{
    int i = 0;
    for (; i + 4 <= frames; i += 4)
        step (i, [] (const float* at) { FloatLanes lanes; std::memcpy (&lanes, at, sizeof (lanes)); return lanes; },
              [] (float* at, FloatLanes lanes) { std::memcpy (at, &lanes, sizeof (lanes)); });
    for (; i < frames; ++i)
        step (i, [] (const float* at) { return FloatLanes { *at, 0.0f, 0.0f, 0.0f }; }, [] (float* at, FloatLanes lanes) { *at = lanes[0]; });
}

// Each follower over its own control signal, its value after every sample
// into its values; up to eight, four to a register.
template <size_t count>
void followSideBySide (std::array<float*, count> followerValue, std::array<float, count> attack, std::array<float, count> release,
                       std::array<const float*, count> control, std::array<float*, count> values, int frames) noexcept
{
    static_assert (count >= 1 && count <= 8);
    constexpr size_t registers = (count + 3) / 4;
    FloatLanes value[registers] {}, attacks[registers] {}, releases[registers] {};
    for (size_t lane = 0; lane < count; ++lane)
    {
        value[lane / 4][lane % 4] = *followerValue[lane];
        attacks[lane / 4][lane % 4] = attack[lane];
        releases[lane / 4][lane % 4] = release[lane];
    }
    for (int i = 0; i < frames; ++i)
    {
        const auto input = [&] (size_t lane) { return lane < count ? control[lane][i] : 0.0f; };
        for (size_t r = 0; r < registers; ++r)
            value[r] = followLanes (value[r], FloatLanes { input (4 * r), input (4 * r + 1), input (4 * r + 2), input (4 * r + 3) },
                                    attacks[r], releases[r]);
        for (size_t lane = 0; lane < count; ++lane)
            values[lane][i] = value[lane / 4][lane % 4];
    }
    for (size_t lane = 0; lane < count; ++lane)
        *followerValue[lane] = value[lane / 4][lane % 4];
}
}
