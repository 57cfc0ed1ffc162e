#pragma once

// A function built twice, for the widest vectors the processor has and for
// any x86-64, the loader choosing between them. The "avx2" clone keeps every
// result of the plain one; x86-64-v3 adds fused multiply-adds, which round
// differently.
//
// The clones' resolver runs while the program is being loaded, before
// ThreadSanitizer's runtime starts, and would crash instrumented: under
// it, one plain version. Clang clones no template: for a template, under
// clang, one plain version too.
#if defined(__SANITIZE_THREAD__)
#define VELMORA_AVX2_CLONES
#define VELMORA_WIDEST_VECTORS
#else
#define VELMORA_AVX2_CLONES __attribute__ ((target_clones ("avx2", "default")))
#define VELMORA_WIDEST_VECTORS __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#endif

#if defined(__clang__)
#define VELMORA_AVX2_TEMPLATE_CLONES
#else
#define VELMORA_AVX2_TEMPLATE_CLONES VELMORA_AVX2_CLONES
#endif
