#pragma once

#include "engine/processor/IProcessor.h"

#include <memory>
#include <stdexcept>

class TrackDecoder;

// The loaded track as the offline job reads it, front to back, as two
// channels (a mono track's one feeding both, channels past the second
// left out): from the processor's buffer, or decoded again from its file
// where the processor keeps it there. Samples that are not numbers read as
// silence, as they did at the load.
class SourceFrames
{
public:
    // Throws SourceUnreadable when the file cannot be opened again.
    explicit SourceFrames (const IProcessor& processor);
    ~SourceFrames();

    int length() const noexcept { return frameCount; }
    int channelCount() const noexcept { return channels; }

    // Up to `frames` frames into each of the two channels; fewer only at
    // the end. Throws SourceUnreadable when the file stops decoding.
    int read (float* const* into, int frames);
    void skip (int frames);

    SourceFrames (const SourceFrames&) = delete;
    SourceFrames& operator= (const SourceFrames&) = delete;

private:
    int frameCount = 0;
    int channels = 0;
    IProcessor::BufferPtr buffer;
    int position = 0;
    std::unique_ptr<TrackDecoder> decoder;
    juce::AudioBuffer<float> block;
};

// Why the track's file could not be decoded again for a job.
struct SourceUnreadable : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
