#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// The level that at most a fraction of all samples reach, in steps of 1/400
// up to 2.0. Normalising to it ignores rare overs without a full sort.
// Samples are counted as they come, so a track need not be held to be
// measured.
class RobustPeakCounter
{
public:
    void add (const float* samples, int count) noexcept;
    float peak (float fraction) const noexcept;

    static constexpr int binCount = 800;

private:
    // Neighbouring samples mostly fall in one bin; counting them in turn in
    // four histograms spares each increment the wait for the one before.
    std::array<std::array<int64_t, binCount>, 4> histograms {};
    int64_t sampleCount = 0;
};

// The robust peak of every sample of every channel.
float findRobustPeak (const juce::AudioBuffer<float>& buffer, float fraction);
