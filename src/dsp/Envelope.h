#pragma once

#include "IDSP.h"

#include <cmath>

namespace DSP
{
// A one-pole peak follower with separate attack and release.
template <typename T>
class Envelope : public IDSP
{
public:
    // A time of 0 ms gives a coefficient of exactly 0: an instant response.
    void setup (float attackMs, float releaseMs, double rate)
    {
        sampleRate = rate;
        attackCoefficient = coefficientFor (attackMs);
        releaseCoefficient = coefficientFor (releaseMs);
        // Half a period of 20 Hz: the longest gap between a sound's crests.
        crestHold.maxCrestHold = (int) std::ceil (rate / 40.0);
    }

    void reset() override
    {
        value = 0;
        crestHold = { 0, 0, 0, 0, crestHold.maxCrestHold };
    }

    T processSample (T x) noexcept
    {
        value = follow (value, x, attackCoefficient, releaseCoefficient);
        return value;
    }

    // The next value after `value` for input x.
    static T follow (T value, T x, T attack, T release) noexcept
    {
        const auto magnitude = std::abs (x);
        return (value - magnitude) * (magnitude > value ? attack : release) + magnitude;
    }

    // In a clean master the follower hears the signal's crests rather than
    // its samples: each crest, interpolated between the samples around it,
    // is held until the next. Samples miss a steady tone's crest by a share
    // that beats with the rate, and the dips between crests span a number of
    // samples that beats too; a follower of the samples turns both beats into
    // sidebands. A crest is held at most maxCrestHold samples, so that a
    // follower still falls in silence.
    struct CrestHold
    {
        T before = 0, last = 0; // the input one and two samples back
        T crest = 0;
        int sinceCrest = 0;

        T next (T input) noexcept
        {
            const auto peak = std::abs (last), incoming = std::abs (input);
            // The neighbours as seen from the peak's side of zero: above a
            // sixth of the rate they may lie on the other side.
            const auto a = last < 0 ? -before : before, c = last < 0 ? -input : input;
            const auto isCrest = peak >= std::abs (before) && peak >= incoming && a + c < peak + peak;
            before = last;
            last = input;
            if (isCrest)
            {
                crest = crestThrough (a, peak, c);
                sinceCrest = 0;
            }
            else if (incoming > crest || ++sinceCrest > maxCrestHold)
            {
                crest = incoming;
            }
            return crest;
        }

        // The crest through three samples of a peak, b the largest in size
        // and positive, a and c signed alike: of the sinusoid through them,
        // exact for a steady tone, or of the parabola where the samples lie
        // too close for the sinusoid's arithmetic. With neither neighbour
        // larger than b it is never more than √2 b, whatever the signal.
        static T crestThrough (T a, T b, T c) noexcept
        {
            const auto cosine = ((double) a + (double) c) / (2.0 * (double) b);
            const auto slope = (double) c - (double) a;
            const auto sineSquared = 1.0 - cosine * cosine;
            if (cosine > 0.99)
                return (T) (b - slope * slope / (8.0 * ((double) a + (double) c - 2.0 * b)));
            // At half the rate the samples are the crests.
            if (sineSquared < 1.0e-9)
                return b;
            return (T) std::sqrt ((double) b * b + slope * slope / (4.0 * sineSquared));
        }

        int maxCrestHold = 0;
    };

    T value = 0;
    bool holdsCrests = false;
    CrestHold crestHold;
    T attackCoefficient = 0;
    T releaseCoefficient = 0;
    double sampleRate = 44100.0;

private:
    // Falls to 1 % over the given time.
    T coefficientFor (float timeMs) const
    {
        return (T) std::pow (0.01, 1.0 / ((double) timeMs * sampleRate * 0.001));
    }
};
}
