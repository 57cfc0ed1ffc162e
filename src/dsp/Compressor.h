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
    // Its settings and state as one local value, for a loop over a block:
    // the compiler keeps a local in registers, where members must be reloaded
    // after every store of a sample, which might have changed them for all
    // it knows. Take it with running (), hand it back with keep ().
    struct Running
    {
        T* ring;
        int writeIndex, lookaheadSamples;
        T value, attack, release;
        T threshold, inputGain, outputGain;
        float ratio;

        T processSample (T x) noexcept
        {
            x *= inputGain;
            return compress (x, x);
        }

        // The control signal is not scaled by inputGain.
        T processSample (T x, T control) noexcept { return compress (x * inputGain, control); }

    private:
        T compress (T x, T control) noexcept
        {
            const auto delayed = pushThroughLookahead (ring, writeIndex, lookaheadSamples, x);
            value = Envelope<T>::follow (value, control, attack, release);
            if (value < threshold)
                return delayed;

            // 10^((thresholdDb − level) × ratio / 20) is (threshold / level)^ratio:
            // the same gain without the trip through decibels.
            const auto gain = std::exp2 (ratio * std::log2 ((float) (threshold / value)));
            return (T) std::min (1.0f, gain) * delayed * outputGain;
        }
    };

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

    Running running() noexcept
    {
        return { ring.data(), writeIndex, lookaheadSamples, envelope.value, envelope.attackCoefficient,
                 envelope.releaseCoefficient, threshold, inputGain, outputGain, ratio };
    }

    void keep (const Running& state) noexcept
    {
        writeIndex = state.writeIndex;
        envelope.value = state.value;
    }

    T processSample (T x) noexcept
    {
        auto state = running();
        x = state.processSample (x);
        keep (state);
        return x;
    }

    T processSample (T x, T control) noexcept
    {
        auto state = running();
        x = state.processSample (x, control);
        keep (state);
        return x;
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
};
}
