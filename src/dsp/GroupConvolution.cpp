/*
 * Sums products for two convolution loops: one over samples, which overwrites its three results,
 * and one over spectra, which adds to what its outputs already hold, so a fresh sum needs them
 * zeroed.
 */
#include "GroupConvolution.h"
#include "Lanes.h"
#include "VectorClones.h"

namespace DSP
{
// Two accumulators per tap set hide the adder's latency.
VELMORA_WIDEST_VECTORS
void convolveThree (const float* window, const float* tapsA, const float* tapsB, const float* tapsC, int length,
                    float& a, float& b, float& c) noexcept
{
    EightLanes a0 {}, a1 {}, b0 {}, b1 {}, c0 {}, c1 {};
    // Steps are whole, with no scalar tail: a length of 24 would read up to index 31.
    for (int i = 0; i < length; i += 16)
    {
        const auto x0 = eightAt (window + i);
        const auto x1 = eightAt (window + i + 8);
        a0 += x0 * eightAt (tapsA + i);
        a1 += x1 * eightAt (tapsA + i + 8);
        b0 += x0 * eightAt (tapsB + i);
        b1 += x1 * eightAt (tapsB + i + 8);
        c0 += x0 * eightAt (tapsC + i);
        c1 += x1 * eightAt (tapsC + i + 8);
    }

    // Lane j now holds the products at indices j, j + 8, j + 16 and so on.
    const EightLanes sa = a0 + a1, sb = b0 + b1, sc = c0 + c1;
    a = ((sa[0] + sa[1]) + (sa[2] + sa[3])) + ((sa[4] + sa[5]) + (sa[6] + sa[7]));
    b = ((sb[0] + sb[1]) + (sb[2] + sb[3])) + ((sb[4] + sb[5]) + (sb[6] + sb[7]));
    c = ((sc[0] + sc[1]) + (sc[2] + sc[3])) + ((sc[4] + sc[5]) + (sc[6] + sc[7]));
}

VELMORA_WIDEST_VECTORS
void multiplyAccumulateSpectra (const float* xReal, const float* xImag, const float* hReal, const float* hImag, float* yReal,
                                float* yImag, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        // Outputs must not overlap inputs, or the imaginary line would read a changed xReal. (1 +
        // 2i)(3 + 4i) adds −5 and 10.
        yReal[k] += xReal[k] * hReal[k] - xImag[k] * hImag[k];
        yImag[k] += xReal[k] * hImag[k] + xImag[k] * hReal[k];
    }
}
}
