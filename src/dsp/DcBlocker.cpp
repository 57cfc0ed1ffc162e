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

void DcBlocker::processWithoutPhaseShift (float* samples, int count) noexcept
{
    if (count <= 0)
        return;
    settleOn (samples[0]);
    for (int i = 0; i < count; ++i)
        samples[i] = (float) filter.processSample (samples[i]);
    settleOn (samples[count - 1]);
    for (int i = count; --i >= 0;)
        samples[i] = (float) filter.processSample (samples[i]);
}
}
