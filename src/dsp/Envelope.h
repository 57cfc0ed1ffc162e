#pragma once

#include "CrestHold.h"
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
