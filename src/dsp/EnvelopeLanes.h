#pragma once

#include "CrestHold.h"
#include "Lanes.h"
#include "VectorClones.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace DSP
{
// Up to four envelope followers stepped side by side in one SSE register:
// the arithmetic of Envelope::follow lane by lane, with no branch on which
// coefficient applies, since a follower rising and falling with the signal
// defeats the branch predictor.
inline FloatLanes followLanes (FloatLanes value, FloatLanes x, FloatLanes attack, FloatLanes release) noexcept
{
    const auto magnitude = magnitudeOf (x);
    return (value - magnitude) * (magnitude > value ? attack : release) + magnitude;
}

// Each follower over its own control signal, its value after every sample
// into its values; up to eight, four to a register. A follower with a crest
// hold takes as its control what the hold found (CrestHold::findCrests),
// and holds the crests in its lane as it goes. AVX2, where the processor
// has it, gives the same values in fewer instructions: the crest holds'
// integer minima and maxima, and choices, are one instruction each.
template <size_t count>
VELMORA_AVX2_TEMPLATE_CLONES
void followSideBySide (std::array<float*, count> followerValue, std::array<float, count> attack, std::array<float, count> release,
                       std::array<const float*, count> control, std::array<float*, count> values,
                       std::array<CrestHold*, count> crestHolds, int frames) noexcept
{
    static_assert (count >= 1 && count <= 8);
    constexpr size_t registers = (count + 3) / 4;
    FloatLanes value[registers] {}, attacks[registers] {}, releases[registers] {};
    CrestHoldLanes holds[registers] {};
    for (size_t lane = 0; lane < count; ++lane)
    {
        value[lane / 4][lane % 4] = *followerValue[lane];
        attacks[lane / 4][lane % 4] = attack[lane];
        releases[lane / 4][lane % 4] = release[lane];
        if (crestHolds[lane] != nullptr)
            holds[lane / 4].take (lane % 4, *crestHolds[lane]);
    }
    const auto follow = [&] (auto holding)
    {
        for (int i = 0; i < frames; ++i)
        {
            const auto input = [&] (size_t lane) { return lane < count ? control[lane][i] : 0.0f; };
            for (size_t r = 0; r < registers; ++r)
            {
                auto x = FloatLanes { input (4 * r), input (4 * r + 1), input (4 * r + 2), input (4 * r + 3) };
                if constexpr (decltype (holding)::value)
                    x = holds[r].next (x);
                value[r] = followLanes (value[r], x, attacks[r], releases[r]);
            }
            for (size_t lane = 0; lane < count; ++lane)
                values[lane][i] = value[lane / 4][lane % 4];
        }
    };
    if (std::any_of (crestHolds.begin(), crestHolds.end(), [] (const CrestHold* hold) { return hold != nullptr; }))
        follow (std::true_type {});
    else
        follow (std::false_type {});
    for (size_t lane = 0; lane < count; ++lane)
    {
        *followerValue[lane] = value[lane / 4][lane % 4];
        if (crestHolds[lane] != nullptr)
            holds[lane / 4].give (lane % 4, *crestHolds[lane]);
    }
}
}
