#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// One pass over decoded samples: those that are not numbers become 0, and
// the sample peak of what remains is measured.
struct SampleScan
{
    int replaced = 0;
    float peak = 0.0f;

    // Takes in the scan of a later block of the same track.
    void include (const SampleScan& block) noexcept
    {
        replaced += block.replaced;
        peak = std::max (peak, block.peak);
    }
};

// Below this sample peak a track is nearly silent.
inline constexpr float nearlySilentPeak = 0.001f;

// The first `frames` frames of every channel.
SampleScan repairAndMeasure (juce::AudioBuffer<float>& buffer, int frames);

// What a load says of a track's samples: repairs, silence, channels unused.
juce::StringArray contentWarnings (const SampleScan& scan, int channels);
