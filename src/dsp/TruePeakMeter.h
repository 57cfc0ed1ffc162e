#pragma once

#include <array>

// The true peak of one channel as ITU-R BS.1770-4 Annex 2 measures it: the
// signal oversampled 4× with the Annex's 48-tap interpolation filter below
// 88.2 kHz, 2× (every other phase of it) below 176.4 kHz, and not at all
// from there up; the larger of that and the sample peak. Samples before the
// first one fed count as silence. No allocation.
class TruePeakMeter
{
public:
    explicit TruePeakMeter (double sampleRate);

    void process (const float* samples, int numSamples) noexcept;

    // The peak so far, including the interpolations that the last samples
    // fed reach once followed by silence.
    float peak() const noexcept;

private:
    static constexpr int taps = 12;
    static constexpr int blockSize = 256;

    void processBlock (const float* samples, int numSamples) noexcept;
    void interpolate (const float* samples, int numSamples) noexcept;

    int phaseStep; // 1: all four phases, 2: every other one, 0: none
    // The last taps − 1 samples, then the block being measured.
    std::array<float, taps - 1 + blockSize> window {};
    // Each sample's magnitude and its interpolations', the largest.
    std::array<float, blockSize> largestAt {};
    float highest = 0.0f;
};

// The true peak of a whole channel, from silence to silence.
float truePeakOf (const float* samples, int numSamples, double sampleRate) noexcept;
