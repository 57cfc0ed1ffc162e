/*
 * Turns a filter type, frequency, q and gain in decibels into the coefficients of a second-order
 * section, by the bilinear transform. Each case computes a numerator (a0 to a2) and a denominator
 * (b1, b2), scaled by norm so that the denominator's leading coefficient is 1, which Biquad::step
 * takes for granted.
 */
#include "Biquad.h"

#include <cmath>

void Biquad::calculateCoefficients()
{
    const auto pi = 3.14159265358979323846;
    // The tangent makes up for the bilinear transform's warping, so the filter acts at exactly
    // this frequency: 0.25 gives k = 1, and towards 0.5 k grows without bound.
    const auto k = std::tan (pi * frequency);
    // Never below 1: +6 dB and -6 dB both give about 1.995, and `boost` decides whether it shapes
    // the numerator or the denominator. A cut is thus the exact inverse of the same boost.
    const auto v = std::pow (10.0, std::abs (peakGainDb) / 20.0);
    const auto kk = k * k;
    const auto sqrt2 = std::sqrt (2.0);
    const auto sqrt2v = std::sqrt (2.0 * v);
    const bool boost = peakGainDb >= 0.0;
    double norm = 0.0;

    switch (type)
    {
        case lowpass:
            // With frequency 0.25 and q 0.707, norm is about 0.293, a0 to a2 are 0.293, 0.586,
            // 0.293, b1 is 0 and b2 0.172: a constant passes at 1.172 / 1.172 = 1.
            norm = 1.0 / (1.0 + k / q + kk);
            a0 = kk * norm;
            a1 = 2.0 * a0;
            a2 = a0;
            b1 = 2.0 * (kk - 1.0) * norm;
            b2 = (1.0 - k / q + kk) * norm;
            break;

        case highpass:
            norm = 1.0 / (1.0 + k / q + kk);
            a0 = norm;
            // The three numerators sum to zero, which blocks a constant; Biquad::settledOn relies
            // on it.
            a1 = -2.0 * a0;
            a2 = a0;
            b1 = 2.0 * (kk - 1.0) * norm;
            b2 = (1.0 - k / q + kk) * norm;
            break;

        case bandpass:
            norm = 1.0 / (1.0 + k / q + kk);
            a0 = k / q * norm;
            a1 = 0.0;
            a2 = -a0;
            b1 = 2.0 * (kk - 1.0) * norm;
            b2 = (1.0 - k / q + kk) * norm;
            break;

        case notch:
            norm = 1.0 / (1.0 + k / q + kk);
            // The denominator without its k / q terms: zero gain at the frequency, unity at 0 and
            // at half the rate.
            a0 = (1.0 + kk) * norm;
            a1 = 2.0 * (kk - 1.0) * norm;
            a2 = a0;
            b1 = a1;
            b2 = (1.0 - k / q + kk) * norm;
            break;

        case peak:
            if (boost)
            {
                // The gain at the frequency is v here and 1 / v in the cut; at 0 dB numerator and
                // denominator agree and the signal passes.
                norm = 1.0 / (1.0 + k / q + kk);
                a0 = (1.0 + v * k / q + kk) * norm;
                a1 = 2.0 * (kk - 1.0) * norm;
                a2 = (1.0 - v * k / q + kk) * norm;
                b1 = a1;
                b2 = (1.0 - k / q + kk) * norm;
            }
            else
            {
                norm = 1.0 / (1.0 + v * k / q + kk);
                a0 = (1.0 + k / q + kk) * norm;
                a1 = 2.0 * (kk - 1.0) * norm;
                a2 = (1.0 - k / q + kk) * norm;
                b1 = a1;
                b2 = (1.0 - v * k / q + kk) * norm;
            }
            break;

        case lowShelf:
            if (boost)
            {
                // The shelves take their slope from sqrt2 and ignore q. This one gives v at zero
                // frequency and 1 at half the rate.
                norm = 1.0 / (1.0 + sqrt2 * k + kk);
                a0 = (1.0 + sqrt2v * k + v * kk) * norm;
                a1 = 2.0 * (v * kk - 1.0) * norm;
                a2 = (1.0 - sqrt2v * k + v * kk) * norm;
                b1 = 2.0 * (kk - 1.0) * norm;
                b2 = (1.0 - sqrt2 * k + kk) * norm;
            }
            else
            {
                norm = 1.0 / (1.0 + sqrt2v * k + v * kk);
                a0 = (1.0 + sqrt2 * k + kk) * norm;
                a1 = 2.0 * (kk - 1.0) * norm;
                a2 = (1.0 - sqrt2 * k + kk) * norm;
                b1 = 2.0 * (v * kk - 1.0) * norm;
                b2 = (1.0 - sqrt2v * k + v * kk) * norm;
            }
            break;

        case highShelf:
            if (boost)
            {
                norm = 1.0 / (1.0 + sqrt2 * k + kk);
                a0 = (v + sqrt2v * k + kk) * norm;
                a1 = 2.0 * (kk - v) * norm;
                a2 = (v - sqrt2v * k + kk) * norm;
                b1 = 2.0 * (kk - 1.0) * norm;
                b2 = (1.0 - sqrt2 * k + kk) * norm;
            }
            else
            {
                // The denominator now leads with v, so norm must divide by it too.
                norm = 1.0 / (v + sqrt2v * k + kk);
                a0 = (1.0 + sqrt2 * k + kk) * norm;
                a1 = 2.0 * (kk - 1.0) * norm;
                a2 = (1.0 - sqrt2 * k + kk) * norm;
                b1 = 2.0 * (kk - v) * norm;
                b2 = (v - sqrt2v * k + kk) * norm;
            }
            break;

        default:
            break;
    }
}
