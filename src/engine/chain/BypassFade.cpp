/*
 * Keeps a delayed copy of the input and crossfades the output with it. Each chunk needs takeInput
 * before it is processed in place and mix afterwards, with the same frame count, as mix reads what
 * takeInput left in delayedInput.
 */
#include "BypassFade.h"

#include <algorithm>
#include <cmath>

void BypassFade::prepare (int latencyFrames, int maxChunkFrames, double sampleRate)
{
    for (auto& held : line)
        held.assign ((size_t) std::max (0, latencyFrames), 0.0f);
    for (auto& chunk : delayedInput)
        chunk.assign ((size_t) maxChunkFrames, 0.0f);
    position = 0;
    // At 44.1 kHz, 5 ms is 220.5 frames, rounded up to 221 steps.
    step = (float) (1.0 / std::max (1.0, std::ceil (fadeMs * 0.001 * sampleRate)));
}

void BypassFade::takeInput (const float* const* channels, int numChannels, int frames) noexcept
{
    const auto count = std::min (numChannels, 2);
    const auto length = (int) line[0].size();
    // With no latency there is no ring to index, and the modulo below would divide by zero.
    if (length == 0)
    {
        for (int c = 0; c < count; ++c)
            std::copy_n (channels[c], frames, delayedInput[(size_t) c].data());
        return;
    }
    for (int c = 0; c < count; ++c)
    {
        auto* held = line[(size_t) c].data();
        auto* delayed = delayedInput[(size_t) c].data();
        auto at = position;
        for (int i = 0; i < frames; ++i)
        {
            // Reading before overwriting makes the delay exactly `length` frames.
            delayed[i] = held[at];
            held[at] = channels[c][i];
            at = at + 1 == length ? 0 : at + 1;
        }
    }
    position = (position + frames) % length;
}

void BypassFade::mix (float* const* channels, int numChannels, int frames, bool bypassed) noexcept
{
    const auto count = std::min (numChannels, 2);
    const auto target = bypassed ? 1.0f : 0.0f;
    if (share == target)
    {
        if (bypassed)
            for (int c = 0; c < count; ++c)
                std::copy_n (delayedInput[(size_t) c].data(), frames, channels[c]);
        return;
    }
    for (int i = 0; i < frames; ++i)
    {
        // Moves on from the current share, so a switch made halfway through a fade turns back
        // without a jump. The clamps land exactly on 0 or 1, which the equality tests need.
        share = bypassed ? std::min (1.0f, share + step) : std::max (0.0f, share - step);
        for (int c = 0; c < count; ++c)
        {
            const auto input = delayedInput[(size_t) c][(size_t) i];
            channels[c][i] = share == 1.0f ? input : channels[c][i] + share * (input - channels[c][i]);
        }
    }
}
