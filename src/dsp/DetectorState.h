#pragma once

#include "Envelope.h"
#include "EnvelopeLanes.h"
#include "Lookahead.h"

#include <algorithm>
#include <utility>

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
    CrestHold crestHold;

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

    // The block form of delay is in two passes: the envelope's value after
    // each control sample into `values` (followTogether), then the signal
    // delayed in place (delayInPlace). Apart, the envelope's recurrence runs
    // alone, not waiting on the gains that follow from it, and beside the
    // recurrences of other detectors.

    // A detector to follow over a control signal of its own; the control
    // may be its values array, unless the detector holds crests.
    struct Followed
    {
        DetectorState* detector;
        const T* control;
        T* values;
        int frames;
    };

    // Several detectors side by side, each over its own length: the first
    // `count` of `followed`, up to five; reordered.
    template <size_t most>
    static void followTogether (std::array<Followed, most>& followed, int count) noexcept
    {
        static_assert (most <= 5);
        for (int d = 0; d < count; ++d)
        {
            auto& f = followed[(size_t) d];
            f.detector->findCrests (f.control, f.values, f.frames);
        }
        // All of them as far as the shortest goes, then the longer ones on.
        for (int done = 0; count > 0;)
        {
            auto common = followed[0].frames;
            for (int d = 1; d < count; ++d)
                common = std::min (common, followed[(size_t) d].frames);
            followAsMany (followed.data(), count, done, common - done, std::make_index_sequence<most>());
            done = common;
            const auto end = followed.begin() + count;
            count = (int) (std::remove_if (followed.begin(), end, [done] (const Followed& f) { return f.frames <= done; }) - followed.begin());
        }
    }

    // In a follower that holds crests the control becomes what its hold
    // finds, in `values`, which it then points to; the hold itself runs as
    // it follows.
    void findCrests (const T*& control, T* values, int frames) noexcept
    {
        if (! holdsCrests)
            return;
        crestHold.findCrests (control, values, frames);
        control = values;
    }

    void delayInPlace (T* signal, int frames) noexcept { delayBlockThroughLookahead (ring, writeIndex, lookaheadSamples, signal, frames); }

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

    // followSideBySideFrom for a count known only when it runs, up to the size of `counts`.
    template <size_t... counts>
    static void followAsMany (const Followed* followed, int count, int start, int frames, std::index_sequence<counts...>) noexcept
    {
        ((count == (int) counts + 1 ? followSideBySideFrom<counts + 1> (followed, start, frames) : void()), ...);
    }

    template <size_t count>
    static void followSideBySideFrom (const Followed* followed, int start, int frames) noexcept
    {
        std::array<T*, count> latest;
        std::array<T, count> attacks, releases;
        std::array<const T*, count> controls;
        std::array<T*, count> values;
        std::array<CrestHold*, count> crestHolds;
        for (size_t d = 0; d < count; ++d)
        {
            crestHolds[d] = followed[d].detector->holdsCrests ? &followed[d].detector->crestHold : nullptr;
            latest[d] = &followed[d].detector->value;
            attacks[d] = followed[d].detector->attack;
            releases[d] = followed[d].detector->release;
            controls[d] = followed[d].control + start;
            values[d] = followed[d].values + start;
        }
        followSideBySide<count> (latest, attacks, releases, controls, values, crestHolds, frames);
    }
};

// A compressor's or limiter's input gain over a block, in place: a loop of
// its own, which takes the instructions of the clone it is inlined into.
template <typename T>
void scaleInPlace (T* signal, T gain, int frames) noexcept
{
    for (int i = 0; i < frames; ++i)
        signal[i] *= gain;
}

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
