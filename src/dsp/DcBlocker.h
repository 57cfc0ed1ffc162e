#pragma once

#include "Biquad.h"

namespace DSP
{
// Takes a DC offset out of one channel: a second-order highpass at 5 Hz,
// 0.02 dB down at 20 Hz. Streaming it is minimum phase; run forward and then
// backward over a whole signal it has no phase shift at all. Each run starts
// as if the signal had stood at its first sample forever, so a constant
// offset leaves no step behind.
class DcBlocker
{
public:
    static constexpr double cutoffHz = 5.0;

    void prepare (double sampleRate);
    void reset() noexcept { started = false; }

    void process (float* samples, int count) noexcept;

    // Forward then backward over the whole range of both channels, in
    // place. The channels run side by side, each as it would alone, so that
    // one filter's recurrence waits on the other's no longer than on its own.
    void processWithoutPhaseShift (float* left, float* right, int count) noexcept;

private:
    void settleOn (double x) noexcept;

    Biquad filter;
    bool started = false;
};
}
