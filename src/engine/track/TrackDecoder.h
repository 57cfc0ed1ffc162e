#pragma once

#include "AudioRecognition.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// A track's samples, block by block, to the real end of what the file holds,
// whatever its header declares. One per load, on the loading thread.
class TrackDecoder
{
public:
    virtual ~TrackDecoder() = default;

    // Decodes up to `frames` frames into `destination` from frame `offset`
    // on. Gives how many it decoded: 0 at the end of the stream, -1 when
    // the stream cannot be decoded further.
    virtual int read (juce::AudioBuffer<float>& destination, int offset, int frames) = 0;

    double sampleRate = 0.0;
    int channels = 0;
    // What the header declares, or -1 when it declares nothing reliable
    // (an MP3 without a Xing header, say).
    juce::int64 declaredLength = -1;
    // Where to start the buffer: the declared length, or an estimate.
    juce::int64 expectedLength = 0;
    // What the open found the header and the stream disagreeing on.
    juce::StringArray warnings;
};

// The rates a track may have: what the filters, meters and written headers hold.
constexpr double lowestSampleRate = 8000.0;
constexpr double highestSampleRate = 768000.0;

// A decoder for `file` as recognised, or null with `problem` saying why.
std::unique_ptr<TrackDecoder> openTrackDecoder (const juce::File& file, const RecognisedAudio& recognised, juce::String& problem);

std::unique_ptr<TrackDecoder> openUncompressedDecoder (const juce::File& file, bool isAiff, juce::String& problem);
std::unique_ptr<TrackDecoder> openFloat64WavDecoder (const juce::File& file, juce::String& problem);
std::unique_ptr<TrackDecoder> openFlacDecoder (const juce::File& file, juce::String& problem);
std::unique_ptr<TrackDecoder> openMp3Decoder (const juce::File& file, juce::String& problem);
std::unique_ptr<TrackDecoder> openOpusDecoder (const juce::File& file, juce::String& problem);
