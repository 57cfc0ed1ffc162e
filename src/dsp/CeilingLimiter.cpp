#include "CeilingLimiter.h"

#include <algorithm>
#include <cmath>

namespace DSP
{
void CeilingLimiter::prepare (double sampleRate)
{
    lookahead = std::max (1, (int) std::ceil (lookaheadMs * 0.001 * sampleRate));
    window = lookahead + 1;
    releaseCoefficient = (float) std::pow (0.01, 1.0 / (releaseMs * 0.001 * sampleRate));
    candidates.assign ((size_t) window, {});
    releasedGains.assign ((size_t) window, 1.0f);
    for (auto& line : delayed)
        line.assign ((size_t) window, 0.0f);
    reset();
}

void CeilingLimiter::reset() noexcept
{
    oldestCandidate = candidateCount = 0;
    arrivals = 0;
    std::fill (releasedGains.begin(), releasedGains.end(), 1.0f);
    for (auto& line : delayed)
        std::fill (line.begin(), line.end(), 0.0f);
    position = 0;
    released = 1.0f;
    releasedSum = (double) window;
}

float CeilingLimiter::nextGain (float needed) noexcept
{
    // Every sample still in the window gets what the loudest needs: a gain
    // no smaller than the new one can never be that again.
    // Both indices are under the window, so one subtraction wraps them,
    // where a division would cost more than the rest of the step.
    const auto wrapped = [this] (int index) { return index >= window ? index - window : index; };
    const auto slot = [this, wrapped] (int index) -> Candidate& { return candidates[(size_t) wrapped (oldestCandidate + index)]; };
    if (candidateCount > 0 && slot (0).arrival <= arrivals - window)
    {
        oldestCandidate = wrapped (oldestCandidate + 1);
        --candidateCount;
    }
    while (candidateCount > 0 && slot (candidateCount - 1).gain >= needed)
        --candidateCount;
    slot (candidateCount++) = { needed, arrivals };
    ++arrivals;
    const auto held = slot (0).gain;
    // Down at once, up slowly: never above the held gain.
    released = held < released ? held : held - (held - released) * releaseCoefficient;

    releasedSum += (double) released - (double) releasedGains[(size_t) position];
    releasedGains[(size_t) position] = released;
    // Each gain averaged here was held while the leaving sample was in the
    // window, so none of them lets it past the ceiling.
    return (float) (releasedSum / window);
}

void CeilingLimiter::process (float* const* channels, int numChannels, int numSamples, float ceiling) noexcept
{
    const auto count = std::clamp (numChannels, 0, 2);
    run (channels, count, numSamples, ceiling,
         [channels, count] (int i)
         {
             auto peak = 0.0f;
             for (int c = 0; c < count; ++c)
                 peak = std::max (peak, std::abs (channels[c][i]));
             return peak;
         });
}

void CeilingLimiter::process (float* const* channels, int numChannels, int numSamples, float ceiling, const float* peaks) noexcept
{
    run (channels, numChannels, numSamples, ceiling, [peaks] (int i) { return peaks[i]; });
}

template <typename PeakOf>
void CeilingLimiter::run (float* const* channels, int numChannels, int numSamples, float ceiling, PeakOf&& peakOf) noexcept
{
    const auto count = std::clamp (numChannels, 0, 2);
    if (count == 0 || ! (ceiling > 0.0f))
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto peak = peakOf (i);
        const auto gain = nextGain (peak > ceiling ? ceiling / peak : 1.0f);

        // The window's oldest slot holds the sample `lookahead` frames back.
        const auto oldest = position + 1 == window ? 0 : position + 1;
        for (int c = 0; c < count; ++c)
        {
            auto& line = delayed[c];
            line[(size_t) position] = channels[c][i];
            // Rounding in the average may leave a sample a step of the last
            // bit over: the promise holds to the bit.
            channels[c][i] = std::clamp (line[(size_t) oldest] * gain, -ceiling, ceiling);
        }
        position = oldest;
    }
}
}
