#pragma once

#include <cstring>

namespace DSP
{
// Four floats, or four integers, in one SSE register, through GCC's vector
// extensions: the arithmetic lane by lane, comparisons giving masks.
using FloatLanes = float __attribute__ ((vector_size (16)));
using IntLanes = int __attribute__ ((vector_size (16)));

// Eight floats, read or written in place at any float address: one AVX
// register in a clone built for it, two SSE ones otherwise.
typedef float EightLanes __attribute__ ((vector_size (32), aligned (4), may_alias));

inline const EightLanes& eightAt (const float* at) noexcept
{
    return *reinterpret_cast<const EightLanes*> (at);
}

inline EightLanes& eightAt (float* at) noexcept
{
    return *reinterpret_cast<EightLanes*> (at);
}

inline FloatLanes magnitudeOf (FloatLanes x) noexcept
{
    return (FloatLanes) ((IntLanes) x & 0x7fffffff);
}

// Four floats from any float address.
inline FloatLanes lanesAt (const float* at) noexcept
{
    FloatLanes lanes;
    std::memcpy (&lanes, at, sizeof (lanes));
    return lanes;
}

// The larger of each lane, as std::max takes it.
inline FloatLanes largerOf (FloatLanes a, FloatLanes b) noexcept
{
    return a < b ? b : a;
}

// `step` over four samples of each array at a time as lanes, then over
// the rest one by one, with the same arithmetic. Spelled out, since the
// compiler neither vectorises nor drops the branches of a choice between
// two products, which could raise a floating-point exception. Always
// inlined, so that it takes the instructions of a clone that calls it.
template <typename Step>
[[gnu::always_inline]] inline void inFours (int frames, Step step) noexcept
{
    int i = 0;
    for (; i + 4 <= frames; i += 4)
        step (i, [] (const float* at) { return lanesAt (at); },
              [] (float* at, FloatLanes lanes) { std::memcpy (at, &lanes, sizeof (lanes)); });
    for (; i < frames; ++i)
        step (i, [] (const float* at) { return FloatLanes { *at, 0.0f, 0.0f, 0.0f }; }, [] (float* at, FloatLanes lanes) { *at = lanes[0]; });
}
}
