#pragma once

// What the audio engine asks for each device block: the player.
// Both calls come from the audio thread and must not allocate or wait.
class PlaybackSource
{
public:
    virtual ~PlaybackSource() = default;

    // Writes every sample of every output channel, silence when not playing.
    virtual void fillBlock (float* const* outputs, int numChannels, int numSamples) noexcept = 0;

    virtual bool isPlaying() const noexcept = 0;

    // MATCH: A and B, or the chain off and on, heard at one loudness.
    virtual bool levelsMatched() const noexcept = 0;
};
