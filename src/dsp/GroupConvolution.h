#pragma once

namespace DSP
{
// Compiled for wide vector units where the processor has them, chosen when
// the program loads.

// Three dot products of one window with three tap sets: the inner loop of
// the grouped band split. `length` is a multiple of 16.
void convolveThree (const float* window, const float* tapsA, const float* tapsB, const float* tapsC, int length,
                    float& a, float& b, float& c) noexcept;

// y += x × h over `count` complex values held as separate real and
// imaginary parts: the inner loop of partitioned convolution.
void multiplyAccumulateSpectra (const float* xReal, const float* xImag, const float* hReal, const float* hImag, float* yReal,
                                float* yImag, int count) noexcept;
}
