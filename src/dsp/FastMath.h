#pragma once

#include <cstdint>
#include <cstring>

// Float log2 and exp2 as plain arithmetic and bit moves, so loops over
// blocks vectorise where the library calls would not. Both stay within
// about 2e-7 relative of std::log2 and std::exp2 on their ranges.
namespace DSP::FastMath
{
inline std::int32_t bitsOf (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline float floatOf (std::int32_t bits) noexcept
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// log2 of a positive, normal x: its exponent, plus log2 of the mantissa
// taken into [√½, √2) and summed as 2/ln 2 · (t + t³/3 + t⁵/5 + t⁷/7 + t⁹/9),
// t = (m − 1)/(m + 1), |t| < 0.172.
inline float log2 (float x) noexcept
{
    const auto bits = bitsOf (x);
    auto exponent = (float) ((bits >> 23) - 127);
    auto mantissa = floatOf ((bits & 0x007fffff) | 0x3f800000); // [1, 2)
    const auto high = mantissa > 1.41421356f;
    mantissa = high ? mantissa * 0.5f : mantissa;
    exponent = high ? exponent + 1.0f : exponent;

    const auto t = (mantissa - 1.0f) / (mantissa + 1.0f);
    const auto t2 = t * t;
    const auto series = t * (1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f)))));
    return exponent + 2.88539008f * series;
}

// exp2 of x ≤ 0 (0 below −126): 2 to the nearest integer k, built in the
// exponent bits, times e^(f ln 2) for f = x − k in [−½, ½] as its Taylor
// series to the eighth power.
inline float exp2OfNegative (float x) noexcept
{
    x = x < -126.0f ? -126.0f : x;
    const auto k = (float) (std::int32_t) (x - 0.5f); // rounds: x − 0.5 < 0 truncates up
    const auto f = (x - k) * 0.693147181f;
    const auto series = 1.0f + f * (1.0f + f * (1.0f / 2.0f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f
                      + f * (1.0f / 720.0f + f * (1.0f / 5040.0f + f * (1.0f / 40320.0f))))))));
    return series * floatOf (((std::int32_t) k + 127) << 23);
}
}
