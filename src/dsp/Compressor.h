#pragma once

#include "CompressorGains.h"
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
        float gain() const noexcept { return compressorGain (detector.value, threshold, ratio); }

        // processSample over a block, in place, in steps: scale, then the
        // detector follows (on its own or beside others, see DetectorState),
        // then finishBlock.
        void scale (T* signal, int frames) const noexcept { scaleInPlace (signal, inputGain, frames); }

        // `values` become the gains, −1 where none acts.
        template <typename Noted>
        void finishBlock (T* signal, T* values, int frames, Noted noted) noexcept
        {
            detector.delayInPlace (signal, frames);
            compressorGainsInPlace (values, threshold, ratio, frames);
            // Without a branch, which the gain coming and going defeats.
            const FloatLanes output { outputGain, outputGain, outputGain, outputGain };
            inFours (frames, [&] (int i, auto load, auto store)
            {
                const auto g = load (values + i), delayed = load (signal + i);
                store (signal + i, g >= 0.0f ? g * delayed * output : delayed);
            });
            for (int i = 0; i < frames; ++i)
                if (values[i] >= 0.0f)
                    noted (i, values[i]);
        }

        // replaySample over a block, in place; notedGain (i) as replaySample takes it.
        template <typename NotedGain>
        void replayBlock (T* signal, int frames, NotedGain notedGain) noexcept
        {
            scale (signal, frames);
            detector.delayInPlace (signal, frames);
            for (int i = 0; i < frames; ++i)
                if (const float* g = notedGain (i))
                    signal[i] = applied (*g, signal[i]);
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
