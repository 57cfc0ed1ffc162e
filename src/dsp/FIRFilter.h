#pragma once

#include "IDSP.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace DSP
{
// A truncated-sinc lowpass run as direct convolution over a power-of-two
// circular history. T is float, or a four-lane SIMD register running four
// filters at once (same taps on four signals, or four tap sets on one).
template <typename T>
class FIRFilter : public IDSP
{
public:
    FIRFilter()
    {
        coefficients.reserve (1024);
        delayLine.reserve (1024);
    }

    // Always a lowpass; discards the history.
    void design (int taps, double rate, double cutoffHz)
    {
        numTaps = taps;
        sampleRate = rate;
        cutoff = cutoffHz;
        omega = cutoff * juce::MathConstants<double>::pi / (sampleRate / 2.0);
        reset();
        for (int i = 0; i < numTaps; ++i)
            coefficients[(size_t) i] = T (tap (i, numTaps, omega));
    }

    // Tap i of a `taps`-long lowpass at `omega` (radians per sample): the
    // ideal sinc, truncated, with no window and no normalisation. For even
    // lengths e is never 0. Free of allocation, for retuning on the audio thread.
    static float tap (int i, int taps, double omega) noexcept
    {
        const auto e = i - (taps - 1) / 2.0;
        return (float) (std::sin (omega * e) / (juce::MathConstants<double>::pi * e));
    }

    // Lengths that are not a power of two from 2 to 4096 keep the old mask;
    // callers never use them.
    void reset() override
    {
        if (juce::isPowerOfTwo (numTaps) && numTaps >= 2 && numTaps <= 4096)
            mask = numTaps - 1;
        writeIndex = 0;
        coefficients.assign ((size_t) numTaps, T (0.0f));
        delayLine.assign ((size_t) numTaps, T (0.0f));
    }

    T processSample (T input) noexcept
    {
        delayLine[(size_t) writeIndex] = input;
        writeIndex = (writeIndex + 1) & mask;

        auto sum = T (0.0f);
        for (int k = 0; k < numTaps; ++k)
            sum += delayLine[(size_t) ((writeIndex + k) & mask)] * coefficients[(size_t) k];
        return sum;
    }

    double sampleRate = 0.0;
    double cutoff = 0.0;
    double omega = 0.0;
    std::vector<T> coefficients;
    std::vector<T> delayLine;
    int mask = 0;
    int writeIndex = 0;
    int numTaps = 512;
};
}
