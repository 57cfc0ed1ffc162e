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
    // The state a highpass reaches under a constant input: its output is zero.
    filter.z2 = filter.a2 * x;
    filter.z1 = (filter.a1 + filter.a2) * x;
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
    const auto& f = filter;
    const auto step = [&f] (Pair x, Pair& z1, Pair& z2)
    {
        const auto y = f.a0 * x + z1;
        z1 = f.a1 * x + z2 - f.b1 * y;
        z2 = f.a2 * x - f.b2 * y;
        return y;
    };
    // As settleOn leaves the filter, each channel on its own end sample.
    const auto settledOn = [&f] (float l, float r, Pair& z1, Pair& z2)
    {
        const Pair x { l, r };
        z2 = f.a2 * x;
        z1 = (f.a1 + f.a2) * x;
    };
    Pair z1, z2;
    settledOn (left[0], right[0], z1, z2);
    for (int i = 0; i < count; ++i)
    {
        const auto y = step (Pair { left[i], right[i] }, z1, z2);
        left[i] = (float) y[0];
        right[i] = (float) y[1];
    }
    settledOn (left[count - 1], right[count - 1], z1, z2);
    for (int i = count; --i >= 0;)
    {
        const auto y = step (Pair { left[i], right[i] }, z1, z2);
        left[i] = (float) y[0];
        right[i] = (float) y[1];
    }
}
}
