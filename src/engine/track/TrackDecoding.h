#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

// A whole track, decoded to the end of what its file holds.
struct DecodedTrack
{
    std::shared_ptr<juce::AudioBuffer<float>> buffer; // null when nothing was loaded
    double sampleRate = 0.0;
    juce::StringArray warnings;                       // what the file's header and content disagree on
    juce::String failure;                             // why nothing was loaded, as a short phrase
};

// Decodes `file`, its format told from its content. `stop` is checked
// between blocks of a fraction of a second; once set, the decoding ends with
// the failure "interrupted". Any thread but the audio thread.
DecodedTrack decodeTrack (const juce::File& file, const std::atomic<bool>& stop);

// The failure of a decoding that `stop` ended.
inline const char* const interruptedLoad = "interrupted";
