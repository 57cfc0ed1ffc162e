#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// The benchmarks' realistic input: four minutes of stereo at 44.1 kHz, two
// tones with a little noise. Made once per process.
inline constexpr double fourMinuteTrackRate = 44100.0;

inline std::shared_ptr<juce::AudioBuffer<float>> fourMinuteTrack()
{
    static const auto track = []
    {
        constexpr auto samples = (int) (fourMinuteTrackRate * 240);
        auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, samples);
        juce::Random random (3);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                buffer->setSample (c, i, 0.4f * std::sin (0.02f * (float) i * (float) (c + 1)) + 0.1f * (random.nextFloat() - 0.5f));
        return buffer;
    }();
    return track;
}
