#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// A buffer for a whole track, left uncleared. Its pages are asked to be huge
// where the system allows: minutes of audio span tens of thousands of small
// pages, and first touching each one costs a fault (measured: 250 ms for
// 85 MB, against 25 ms in huge pages).
std::shared_ptr<juce::AudioBuffer<float>> makeTrackBuffer (int channels, int frames);
