#pragma once

#include "DetectorState.h"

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
    // Its settings and state as one local value, for a loop over a block (see
    // DetectorState). Take it with running (), hand it back with keep ().
    struct Running
    {
        DetectorState<T> detector;
        T threshold, inputGain, outputGain;
        float ratio;

        T processSample (T x) noexcept
        {
            x *= inputGain;
            return compress (x, x);
        }

        // The control signal is not scaled by inputGain.
        T processSample (T x, T control) noexcept { return compress (x * inputGain, control); }

        // Whether the detector's latest value reaches the threshold, so that gain() acts.
        bool acts() const noexcept { return ! (detector.value < threshold); }

        // 10^((thresholdDb − level) × ratio / 20) is (threshold / level)^ratio:
        // the same gain without the trip through decibels.
        float gain() const noexcept { return std::min (1.0f, std::exp2 (ratio * std::log2 ((float) (threshold / detector.value)))); }

        // As processSample with a control signal, given the gain an earlier
        // run with the same control noted where it acted (null where not):
        // only the lookahead runs, the result is the same.
        T replaySample (T x, const float* notedGain) noexcept
        {
            const auto delayed = detector.delayOnly (x * inputGain);
            return notedGain == nullptr ? delayed : applied (*notedGain, delayed);
        }

    private:
        T compress (T x, T control) noexcept
        {
            const auto delayed = detector.delay (x, control);
            return acts() ? applied (gain(), delayed) : delayed;
        }

        T applied (float g, T delayed) const noexcept { return (T) g * delayed * outputGain; }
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

    Running running() noexcept { return { DetectorState<T>::of (*this), threshold, inputGain, outputGain, ratio }; }
    void keep (const Running& state) noexcept { state.detector.keepIn (*this); }

    T processSample (T x) noexcept { return processOneSample (*this, x); }
    T processSample (T x, T control) noexcept { return processOneSample (*this, x, control); }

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
