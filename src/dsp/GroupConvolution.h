#pragma once

namespace DSP
{
// Three dot products of one window with three tap sets: the inner loop of
// the grouped band split. `length` is a multiple of 16. Compiled for wide
// vector units where the processor has them, chosen when the program loads.
void convolveThree (const float* window, const float* tapsA, const float* tapsB, const float* tapsC, int length,
                    float& a, float& b, float& c) noexcept;
}
