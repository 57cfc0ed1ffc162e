#pragma once

#include <immintrin.h>

namespace DSP
{
__attribute__ ((target ("avx"))) inline void zeroUpperHalves() noexcept
{
    _mm256_zeroupper();
}

// Marks the upper halves of the AVX registers unused where the processor
// has them. SSE code (without AVX's encoding) run while they count as in
// use waits on them at every instruction: on the build machine the
// loudness meter's filters, beside the true-peak meter's AVX2 loop, ran at
// less than half their speed until they were cleared.
inline void clearUpperVectorState() noexcept
{
    static const bool hasAvx = __builtin_cpu_supports ("avx");
    if (hasAvx)
        zeroUpperHalves();
}
}
