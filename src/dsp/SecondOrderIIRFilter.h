#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// A per-channel biquad given by its 48 kHz coefficients, re-derived through
// its analogue prototype for other rates (the loudness meter's weighting).
// prepare allocates; process does not.
class SecondOrderIIRFilter
{
public:
    SecondOrderIIRFilter (double b0, double b1, double b2, double a1, double a2);
    virtual ~SecondOrderIIRFilter() = default;

    // Clears the state.
    virtual void prepare (double sampleRate, int channelCount);

    // Filters the prepared channels in place. Outputs within ±1e-8 are
    // written as 0; the state is not flushed.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // first.process, then second.process: the same samples. A stereo pair
    // runs both sections in one pass, its channels in the two lanes of a
    // register, in less time.
    static void processInSeries (SecondOrderIIRFilter& first, SecondOrderIIRFilter& second, juce::AudioBuffer<float>& buffer) noexcept;

    double b0, b1, b2, a1, a2;
    double activeB0, activeB1, activeB2, activeA1, activeA2;
    double q;
    double prototypeHighGain, prototypeBandGain, prototypeLowGain;
    double angle;
    int numChannels = 0;
    std::vector<double> z1, z2;
};
