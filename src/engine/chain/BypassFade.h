#pragma once

#include <array>
#include <vector>

// Bypass that a listener never hears switching: the input is fed through a
// delay of the plugin's latency at all times, and the output fades between
// the mastered signal and that delayed input over a few milliseconds, both
// ways. Fully bypassed, the delayed input comes out bit for bit. prepare
// allocates; the rest does not.
class BypassFade
{
public:
    static constexpr double fadeMs = 5.0;

    void prepare (int latencyFrames, int maxChunkFrames, double sampleRate);

    // Before the chunk is mastered: keeps its input, up to maxChunkFrames.
    void takeInput (const float* const* channels, int numChannels, int frames) noexcept;

    // After: the mastered chunk in `channels` faded toward the kept input
    // as far as `bypassed` asks.
    void mix (float* const* channels, int numChannels, int frames, bool bypassed) noexcept;

private:
    std::array<std::vector<float>, 2> line, delayedInput;
    int position = 0;
    float share = 0.0f; // of the delayed input in the output
    float step = 1.0f;
};
