/*
 * Removes a constant offset with a highpass, either carried on from block to block or run over a
 * whole stretch forwards and then backwards. Coefficients must be prepared first; both ways start
 * the filter settled on the first sample, so an offset makes no jump at the start.
 */
#include "DcBlocker.h"

namespace DSP
{
void DcBlocker::prepare (double sampleRate)
{
    filter.type = Biquad::highpass;
    filter.frequency = cutoffHz / sampleRate;
    filter.q = 0.707;
    filter.calculateCoefficients();
    reset();
}

void DcBlocker::settleOn (double x) noexcept
{
    filter.settledOn (x, filter.z1, filter.z2);
    started = true;
}

void DcBlocker::process (float* samples, int count) noexcept
{
    if (count > 0 && ! started)
        settleOn (samples[0]);
    for (int i = 0; i < count; ++i)
        samples[i] = (float) filter.processSample (samples[i]);
}

void DcBlocker::processWithoutPhaseShift (float* left, float* right, int count) noexcept
{
    if (count <= 0)
        return;
    using Pair = double __attribute__ ((vector_size (16)));
    // Local states, one lane per channel, leave those that process carries between blocks
    // untouched.
    Pair z1, z2;
    const auto filterAt = [&] (int i)
    {
        const auto y = filter.step (Pair { left[i], right[i] }, z1, z2);
        left[i] = (float) y[0];
        right[i] = (float) y[1];
    };
    // Each run starts settled on its first sample, each channel on its own.
    filter.settledOn (Pair { left[0], right[0] }, z1, z2);
    for (int i = 0; i < count; ++i)
        filterAt (i);
    // The backward pass cancels the forward one's phase shift and doubles its cut in decibels:
    // about 6 dB at the cutoff instead of 3. It settles on the last sample as already filtered.
    filter.settledOn (Pair { left[count - 1], right[count - 1] }, z1, z2);
    for (int i = count; --i >= 0;)
        filterAt (i);
}
}
