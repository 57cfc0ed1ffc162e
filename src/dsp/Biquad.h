#pragma once

// A second-order section in transposed direct form II, all in double. With
// its defaults it passes the signal unchanged until coefficients are calculated.
struct Biquad
{
    enum Type : int
    {
        lowpass = 0,
        highpass = 1,
        bandpass = 2,
        notch = 3,
        peak = 4,
        lowShelf = 5,
        highShelf = 6
    };

    // From type, frequency, q and peakGainDb; the state is kept. An unknown
    // type leaves the coefficients as they were.
    void calculateCoefficients();

    double processSample (double x) noexcept { return step (x, z1, z2); }

    // One step over states of the caller's: for a double, or for doubles
    // side by side in a vector, each as processSample gives it.
    template <typename Value>
    Value step (Value x, Value& state1, Value& state2) const noexcept
    {
        const auto y = a0 * x + state1;
        state1 = a1 * x + state2 - b1 * y;
        state2 = a2 * x - b2 * y;
        return y;
    }

    // The states a highpass reaches under a constant input x: its output is zero.
    template <typename Value>
    void settledOn (Value x, Value& state1, Value& state2) const noexcept
    {
        state2 = a2 * x;
        state1 = (a1 + a2) * x;
    }

    double frequency = 0.5; // of the sample rate, strictly between 0 and 0.5
    double q = 0.707;
    double peakGainDb = 0.0;
    int type = lowpass;
    double a0 = 1.0, a1 = 0.0, a2 = 0.0;
    double b1 = 0.0, b2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
};
