#pragma once

#include "Envelope.h"
#include "Lookahead.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace DSP
{
// A feed-forward compressor with optional lookahead. Its detector follows
// either its own input or a separate control signal. Must be set up before use.
template <typename T>
class Compressor : public IDSP
{
public:
    Compressor() : ring (2048, T (0)) {}

    // The envelope's value carries over from an earlier setup.
    void setup (double rate, float attackMs, float releaseMs, float newThresholdDb, float newRatio, float newLookaheadMs)
    {
        sampleRate = rate;
        envelope.setup (attackMs, releaseMs, rate);
        lookaheadMs = newLookaheadMs;
        // The single-precision 0.001 makes 0.5 ms at 48 kHz 25 samples, not 24.
        lookaheadSamples = (int) std::ceil (lookaheadMs * sampleRate * 0.001f);
        thresholdDb = newThresholdDb;
        ratio = newRatio;
        threshold = (T) std::pow (10.0, thresholdDb / 20.0);
        inputGain = 1;
        outputGain = 1;
        clearLookahead (ring, writeIndex, lookaheadSamples);
    }

    T processSample (T x) noexcept
    {
        x *= inputGain;
        return compress (x, x);
    }

    // The control signal is not scaled by inputGain.
    T processSample (T x, T control) noexcept
    {
        return compress (x * inputGain, control);
    }

    int writeIndex = 0;
    float lookaheadMs = 0.0f;
    double sampleRate = 44100.0;
    std::vector<T> ring;
    T threshold = 1;
    float thresholdDb = 0.0f;
    float ratio = 1.0f;
    int lookaheadSamples = 0;
    T inputGain = 1;
    T outputGain = 1;
    Envelope<T> envelope;

private:
    T compress (T x, T control) noexcept
    {
        const auto delayed = pushThroughLookahead (ring, writeIndex, lookaheadSamples, x);
        const auto detected = envelope.processSample (control);
        if (detected < threshold)
            return delayed;

        // 10^((thresholdDb − level) × ratio / 20) is (threshold / detected)^ratio:
        // the same gain without the trip through decibels.
        const auto gain = std::exp2 (ratio * std::log2 ((float) (threshold / detected)));
        return (T) std::min (1.0f, gain) * delayed * outputGain;
    }
};
}
