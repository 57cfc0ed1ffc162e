#pragma once

#include "DetectorState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace DSP
{
// A peak limiter: instant attack on the undelayed input, gain applied to the
// signal delayed by the lookahead. The envelope releases while a peak
// crosses the lookahead, so part of a lone peak gets through: this limiter
// shapes the sound, and a ceiling that must hold needs CeilingLimiter after it.
// Works with its defaults (1 ms lookahead, 20 ms release, 44.1 kHz).
template <typename T>
class Limiter : public IDSP
{
public:
    // Its settings and state as one local value, for a loop over a block (see
    // DetectorState). Take it with running (), hand it back with keep ().
    struct Running
    {
        DetectorState<T> detector;
        T inputGain, outputGain, ceilingGain;

        T processSample (T x) noexcept
        {
            x *= inputGain;

            auto delayed = detector.delay (x, x);
            if (detector.value > 1)
                delayed = delayed / detector.value;
            return delayed * ceilingGain * outputGain;
        }

        // processSample over a block, in place, in steps: scale, then the
        // detector follows, then finishBlock.
        void scale (T* signal, int frames) const noexcept { scaleInPlace (signal, inputGain, frames); }

        void finishBlock (T* signal, const T* values, int frames) noexcept
        {
            detector.delayInPlace (signal, frames);
            // A division by 1 where the envelope stays under it is exact, and
            // spares a branch.
            const FloatLanes ceiling { ceilingGain, ceilingGain, ceilingGain, ceilingGain };
            const FloatLanes output { outputGain, outputGain, outputGain, outputGain };
            inFours (frames, [&] (int i, auto load, auto store)
            {
                const auto value = load (values + i);
                store (signal + i, load (signal + i) / (value > 1.0f ? value : 1.0f) * ceiling * output);
            });
        }
    };

    Limiter() : ring (45, T (0)) { envelope.setup (0.0f, 20.0f, sampleRate); }

    void setup (double rate, float releaseMs, float ceilingDb, float newLookaheadMs)
    {
        sampleRate = rate;
        envelope.setup (0.0f, releaseMs, rate);
        lookaheadMs = newLookaheadMs;
        lookaheadSamples = (int) std::ceil (lookaheadMs * sampleRate * 0.001);
        ceilingGain = (T) std::pow (10.0, ceilingDb * 0.05);
        inputGain = 1;
        outputGain = 1;
        clearLookahead (ring, writeIndex, lookaheadSamples);
    }

    Running running() noexcept { return { DetectorState<T>::of (*this), inputGain, outputGain, ceilingGain }; }
    void keep (const Running& state) noexcept { state.detector.keepIn (*this); }

    T processSample (T x) noexcept { return processOneSample (*this, x); }

    int writeIndex = 0;
    float lookaheadMs = 1.0f;
    double sampleRate = 44100.0;
    std::vector<T> ring;
    T ceilingGain = 1;
    int lookaheadSamples = 45;
    T inputGain = 1;
    T outputGain = 1;
    Envelope<T> envelope;
};
}
