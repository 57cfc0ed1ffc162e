#pragma once

#include <array>
#include <atomic>

// The output's per-channel peak holders, made anew at every device start.
// The audio thread only lowers `min` and raises `max`; the master console
// decays both on its ticks. Each value is read and written whole; a lost
// update between the two is harmless for a meter.
struct VisualContext
{
    explicit VisualContext (double rate) : sampleRate (rate) {}

    struct Level
    {
        std::atomic<float> min { 0.0f };
        std::atomic<float> max { 0.0f };
    };

    std::array<Level, 2> levels;
    const int numChannels = 2;
    const double sampleRate;
};
