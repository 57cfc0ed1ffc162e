#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>
#include <memory>

// A whole track, decoded to the end of what its file holds.
struct DecodedTrack
{
    std::shared_ptr<juce::AudioBuffer<float>> buffer; // null when nothing was loaded
    double sampleRate = 0.0;
    juce::StringArray warnings;                       // what the file's header and content disagree on
    juce::String failure;                             // why nothing was loaded, as a short phrase
};

// Why `file` is no track to read (a folder, missing, a device or a pipe,
// unreadable), or nothing.
juce::String whyItCannotBeRead (const juce::File& file);

// Decodes `file`, its format told from its content. `stop` is checked
// between blocks of a fraction of a second; once set, the decoding ends with
// the failure "interrupted". Any thread but the audio thread.
DecodedTrack decodeTrack (const juce::File& file, const std::atomic<bool>& stop);

class TrackDecoder;

// A track decoded block by block and let go of as it goes.
struct StreamedTrack
{
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 length = 0;
    juce::StringArray warnings;
    juce::String failure;
};

// Once the format is known: the decoder's rate, channels and expected length.
using StreamStart = std::function<void (const TrackDecoder&)>;
// Each block: its first `frames` frames hold audio; they may be changed.
using StreamBlock = std::function<void (juce::AudioBuffer<float>& block, int frames)>;

// Decodes `file` as decodeTrack does, giving each block to `take` instead of
// keeping it, in a fixed, small amount of memory.
StreamedTrack streamTrack (const juce::File& file, const std::atomic<bool>& stop, const StreamStart& start, const StreamBlock& take);

// The decoder streamTrack reads through, for a reader that takes frames as
// it needs them; null, with `failure` saying why, when there is none.
std::unique_ptr<TrackDecoder> openTrackStream (const juce::File& file, juce::String& failure);

// The failure of a decoding that `stop` ended.
inline const char* const interruptedLoad = "interrupted";
