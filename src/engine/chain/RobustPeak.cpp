#include "RobustPeak.h"

#include <array>
#include <cmath>

namespace
{
constexpr int binCount = 800;
constexpr float binsPerUnit = 400.0f;
constexpr float topOfRange = 2.0f;
}

float findRobustPeak (const juce::AudioBuffer<float>& buffer, float fraction)
{
    // Neighbouring samples mostly fall in one bin; counting them in turn in
    // four histograms spares each increment the wait for the one before.
    std::array<std::array<int64_t, binCount>, 4> histograms {};
    const auto binOf = [] (float sample)
    {
        // NaN lands in the top bin: min() returns its first argument then.
        const auto level = std::min (topOfRange, std::abs (sample));
        return (size_t) std::min (binCount - 1, (int) (level * binsPerUnit));
    };

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        const auto count = buffer.getNumSamples();
        int i = 0;
        for (; i + 4 <= count; i += 4)
            for (size_t k = 0; k < 4; ++k)
                histograms[k][binOf (samples[i + (int) k])]++;
        for (; i < count; ++i)
            histograms[0][binOf (samples[i])]++;
    }

    std::array<int64_t, binCount> histogram {};
    for (const auto& part : histograms)
        for (size_t bin = 0; bin < binCount; ++bin)
            histogram[bin] += part[bin];

    const auto sampleCount = (int64_t) buffer.getNumChannels() * buffer.getNumSamples();
    const auto allowance = (int64_t) ((float) sampleCount * fraction);
    float peak = 0.0f;
    int64_t countAbove = 0;

    for (int bin = binCount - 1; bin >= 0; --bin)
    {
        countAbove += histogram[(size_t) bin];
        if (countAbove > allowance)
            break;
        peak = (float) bin / binsPerUnit;
    }

    // No level qualifies when the top bin alone is over the allowance, or the
    // buffer is empty; the top of the range keeps the gain finite.
    return peak > 0.0f ? peak : topOfRange;
}
