#pragma once

#include "engine/analysis/LoudnessMeter.h"

// MATCH in realtime mode: the chain on and the chain off heard at one
// loudness. While the chain runs, its input and its output are measured
// (short-term loudness, 3 s); the difference between them moves at most
// `slewDbPerSecond` towards what is measured, so the gain never pumps with
// the music, and the louder of the two sides is turned down by it. With the
// chain off the difference last measured holds.
//
// prepare allocates; the rest runs on the audio thread without allocating.
class RealtimeLevelMatch
{
public:
    static constexpr float slewDbPerSecond = 3.0f;

    // Ready at the engine's rate before any device starts.
    RealtimeLevelMatch() { prepare (44100.0); }

    void prepare (double sampleRate);

    // Before and after the chain, on the same block.
    void measureInput (const float* const* channels, int numChannels, int numSamples) noexcept;
    void measureOutput (const float* const* channels, int numChannels, int numSamples) noexcept;

    // Turns the block down when its side is the louder one.
    void apply (float* const* channels, int numChannels, int numSamples, bool chainOn) noexcept;

private:
    // Quieter than this, the music says too little about the chain's gain.
    static constexpr float quietestMeasuredLufs = -50.0f;

    LoudnessMeter input, output;
    double rate = 44100.0;
    float difference = 0.0f;
    float appliedGain = 1.0f;
};
