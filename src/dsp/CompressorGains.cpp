#include "CompressorGains.h"

#include <immintrin.h>

#include <algorithm>

// The C library's vector forms of exp2f and log2f (libmvec), each chosen at
// load time for the processor; they differ from the scalar forms by at most
// a unit in the last place. Named here by their symbols, which are its ABI.
extern "C" __m128 exp2InFours (__m128) __asm__ ("_ZGVbN4v_exp2f");
extern "C" __m128 log2InFours (__m128) __asm__ ("_ZGVbN4v_log2f");

namespace
{
// Each level gives its gain through the same lanes, wherever it lies in a
// block: the whole blocks run in vectors, and so does the rest, padded.
template <int width, typename Vector, typename Gains>
void gainsInPlace (float* levels, int frames, Gains gainsOf) noexcept
{
    int i = 0;
    for (; i + width <= frames; i += width)
        gainsOf (levels + i);
    if (i == frames)
        return;
    alignas (32) float tail[width];
    std::fill (tail, tail + width, 0.0f);
    std::copy (levels + i, levels + frames, tail);
    gainsOf (tail);
    std::copy (tail, tail + (frames - i), levels + i);
}

// Levels under the threshold, silence among them, are taken at the
// threshold: the vector forms handle infinities a lane at a time. A vector
// with no level at the threshold is left to the C library not at all.
#pragma GCC push_options
#pragma GCC target("avx2")
extern "C" __m256 exp2InEights (__m256) __asm__ ("_ZGVdN8v_exp2f");
extern "C" __m256 log2InEights (__m256) __asm__ ("_ZGVdN8v_log2f");

void gainsInEights (float* levels, float threshold, float ratio, int frames) noexcept
{
    const auto thresholds = _mm256_set1_ps (threshold);
    const auto ratios = _mm256_set1_ps (ratio);
    const auto one = _mm256_set1_ps (1.0f);
    const auto none = _mm256_set1_ps (-1.0f);
    gainsInPlace<8, __m256> (levels, frames, [&] (float* at)
    {
        const auto level = _mm256_loadu_ps (at);
        const auto under = _mm256_cmp_ps (level, thresholds, _CMP_LT_OQ);
        if (_mm256_movemask_ps (under) == 0xff)
        {
            _mm256_storeu_ps (at, none);
            return;
        }
        const auto quotient = _mm256_div_ps (thresholds, _mm256_blendv_ps (level, thresholds, under));
        const auto gains = _mm256_min_ps (exp2InEights (_mm256_mul_ps (ratios, log2InEights (quotient))), one);
        _mm256_storeu_ps (at, _mm256_blendv_ps (gains, none, under));
    });
}
#pragma GCC pop_options

void gainsInFours (float* levels, float threshold, float ratio, int frames) noexcept
{
    const auto thresholds = _mm_set1_ps (threshold);
    const auto ratios = _mm_set1_ps (ratio);
    const auto one = _mm_set1_ps (1.0f);
    const auto none = _mm_set1_ps (-1.0f);
    gainsInPlace<4, __m128> (levels, frames, [&] (float* at)
    {
        const auto level = _mm_loadu_ps (at);
        const auto under = _mm_cmplt_ps (level, thresholds);
        if (_mm_movemask_ps (under) == 0xf)
        {
            _mm_storeu_ps (at, none);
            return;
        }
        const auto quotient = _mm_div_ps (thresholds, _mm_or_ps (_mm_and_ps (under, thresholds), _mm_andnot_ps (under, level)));
        const auto gains = _mm_min_ps (exp2InFours (_mm_mul_ps (ratios, log2InFours (quotient))), one);
        _mm_storeu_ps (at, _mm_or_ps (_mm_and_ps (under, none), _mm_andnot_ps (under, gains)));
    });
}

const bool inEights = __builtin_cpu_supports ("avx2");
}

namespace DSP
{
void compressorGainsInPlace (float* levels, float threshold, float ratio, int frames) noexcept
{
    if (inEights)
        gainsInEights (levels, threshold, ratio, frames);
    else
        gainsInFours (levels, threshold, ratio, frames);
}

float compressorGain (float level, float threshold, float ratio) noexcept
{
    compressorGainsInPlace (&level, threshold, ratio, 1);
    return level;
}
}
