#include "RobustPeak.h"

#include <cmath>

namespace
{
constexpr float binsPerUnit = 400.0f;
constexpr float topOfRange = 2.0f;
}

void RobustPeakCounter::add (const float* samples, int count) noexcept
{
    const auto binOf = [] (float sample)
    {
        // NaN lands in the top bin: min() returns its first argument then.
        const auto level = std::min (topOfRange, std::abs (sample));
        return (size_t) std::min (binCount - 1, (int) (level * binsPerUnit));
    };
    int i = 0;
    for (; i + 4 <= count; i += 4)
        for (size_t k = 0; k < 4; ++k)
            histograms[k][binOf (samples[i + (int) k])]++;
    for (; i < count; ++i)
        histograms[0][binOf (samples[i])]++;
    sampleCount += count;
}

float RobustPeakCounter::peak (float fraction) const noexcept
{
    std::array<int64_t, binCount> histogram {};
    for (const auto& part : histograms)
        for (size_t bin = 0; bin < binCount; ++bin)
            histogram[bin] += part[bin];

    const auto allowance = (int64_t) ((float) sampleCount * fraction);
    float level = 0.0f;
    int64_t countAbove = 0;
    for (int bin = binCount - 1; bin >= 0; --bin)
    {
        countAbove += histogram[(size_t) bin];
        if (countAbove > allowance)
            break;
        level = (float) bin / binsPerUnit;
    }

    // No level qualifies when the top bin alone is over the allowance, or
    // nothing was counted; the top of the range keeps the gain finite.
    return level > 0.0f ? level : topOfRange;
}

float findRobustPeak (const juce::AudioBuffer<float>& buffer, float fraction)
{
    RobustPeakCounter counter;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        counter.add (buffer.getReadPointer (channel), buffer.getNumSamples());
    return counter.peak (fraction);
}
