#pragma once

#include <cmath>
#include <functional>
#include <vector>

// Level measurements as a listener would take them: a steady cosine in,
// RMS over a window after the transient, compared with the input's RMS.
namespace SignalMeasure
{
// Frequency as a fraction of the sample rate: 0 is DC, 0.5 alternates ±1.
inline std::vector<float> cosine (double frequency, int samples)
{
    std::vector<float> signal ((size_t) samples);
    for (int i = 0; i < samples; ++i)
        signal[(size_t) i] = (float) std::cos (2.0 * 3.14159265358979323846 * frequency * i);
    return signal;
}

inline double rms (const std::vector<float>& signal, int from)
{
    double sum = 0.0;
    for (size_t i = (size_t) from; i < signal.size(); ++i)
        sum += (double) signal[i] * signal[i];
    return std::sqrt (sum / (double) (signal.size() - (size_t) from));
}

inline double toDb (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

// Gain in dB of a sample-by-sample process at one frequency, measured over
// the second half of `samples`.
inline double gainDb (const std::function<float (float)>& process, double frequency, int samples)
{
    const auto input = cosine (frequency, samples);
    std::vector<float> output (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        output[i] = process (input[i]);
    return toDb (rms (output, samples / 2) / rms (input, samples / 2));
}
}
