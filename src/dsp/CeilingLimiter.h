#pragma once

#include <vector>

namespace DSP
{
// A last stage that keeps every sample at or under a ceiling, for output
// that is promised to a mix bus. Both channels share one gain, so the image
// stays put. The gain needed by each sample is held over the lookahead,
// released slowly, then averaged over the lookahead: it glides down to meet
// a peak exactly as the peak arrives, and never rises before it has passed.
// A signal under the ceiling comes out unchanged, late by latencyFrames().
// prepare allocates; process does not.
class CeilingLimiter
{
public:
    static constexpr double lookaheadMs = 1.0;
    static constexpr double releaseMs = 50.0;

    void prepare (double sampleRate);
    void reset() noexcept;

    int latencyFrames() const noexcept { return lookahead; }

    // In place, one or two channels; `ceiling` is a linear gain above zero.
    void process (float* const* channels, int numChannels, int numSamples, float ceiling) noexcept;

    // The same, holding each frame to the magnitude `peaks` gives it rather
    // than its samples' own: for a detector that sees more than the samples.
    void process (float* const* channels, int numChannels, int numSamples, float ceiling, const float* peaks) noexcept;

private:
    float nextGain (float required) noexcept;
    template <typename PeakOf>
    void run (float* const* channels, int numChannels, int numSamples, float ceiling, PeakOf&& peakOf) noexcept;

    int lookahead = 0;
    int window = 1; // the lookahead and the sample that arrives
    int position = 0;
    float releaseCoefficient = 0.0f;
    float released = 1.0f;
    double releasedSum = 0.0;
    std::vector<float> releasedGains;
    std::vector<float> delayed[2];

    // The window's smallest required gain, kept as the gains that may yet
    // be the smallest, rising, each with the sample count it arrived at.
    struct Candidate
    {
        float gain;
        long long arrival;
    };
    std::vector<Candidate> candidates; // a ring of `window`
    int oldestCandidate = 0, candidateCount = 0;
    long long arrivals = 0;
};
}
