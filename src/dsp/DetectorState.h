#pragma once

#include "Envelope.h"
#include "Lookahead.h"

namespace DSP
{
// What the compressor and the limiter share per sample, a lookahead ring and
// a detector's envelope, as one local value for a loop over a block: the
// compiler keeps a local in registers, where members must be reloaded after
// every store of a sample, which might have changed them for all it knows.
template <typename T>
struct DetectorState
{
    T* ring;
    int writeIndex, lookaheadSamples;
    T value, attack, release;
    bool holdsCrests;
    typename Envelope<T>::CrestHold crestHold;

    // Stores x and gives back the sample it delays; the envelope follows control.
    T delay (T x, T control) noexcept
    {
        if (holdsCrests)
            control = crestHold.next (control);
        value = Envelope<T>::follow (value, control, attack, release);
        return delayOnly (x);
    }

    // The delay alone, the envelope left where it is.
    T delayOnly (T x) noexcept { return pushThroughLookahead (ring, writeIndex, lookaheadSamples, x); }

    // Taken from a compressor or limiter, and handed back to it.
    template <typename Dynamics>
    static DetectorState of (Dynamics& dynamics) noexcept
    {
        const auto& envelope = dynamics.envelope;
        return { dynamics.ring.data(), dynamics.writeIndex, dynamics.lookaheadSamples, envelope.value, envelope.attackCoefficient,
                 envelope.releaseCoefficient, envelope.holdsCrests, envelope.crestHold };
    }

    template <typename Dynamics>
    void keepIn (Dynamics& dynamics) const noexcept
    {
        dynamics.writeIndex = writeIndex;
        dynamics.envelope.value = value;
        dynamics.envelope.crestHold = crestHold;
    }
};

// One sample through a compressor's or limiter's running form, for callers
// outside a loop over a block.
template <typename Dynamics, typename... Signals>
auto processOneSample (Dynamics& dynamics, Signals... signals) noexcept
{
    auto state = dynamics.running();
    const auto output = state.processSample (signals...);
    dynamics.keep (state);
    return output;
}
}
