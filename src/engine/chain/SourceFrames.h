#pragma once

#include "engine/processor/IProcessor.h"

#include <memory>
#include <optional>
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
    // Throws SourceUnreadable when the file cannot be opened again, and
    // SourceChanged when it is not the file the load measured.
    explicit SourceFrames (const IProcessor& processor);
    ~SourceFrames();

    int length() const noexcept { return frameCount; }
    int channelCount() const noexcept { return channels; }

    // Up to `frames` frames into each of the two channels; fewer only at
    // the end. Throws SourceUnreadable when the file stops decoding, and
    // SourceChanged when it ends before the load's length.
    int read (float* const* into, int frames);
    void skip (int frames);

    // Throws SourceChanged when the file is no longer the one the load
    // measured; a file rewritten while it was read is caught here.
    void confirmUnchanged() const;

    SourceFrames (const SourceFrames&) = delete;
    SourceFrames& operator= (const SourceFrames&) = delete;

private:
    int frameCount = 0;
    int channels = 0;
    IProcessor::BufferPtr buffer;
    int position = 0;
    std::unique_ptr<TrackDecoder> decoder;
    std::shared_ptr<juce::File> file;
    std::optional<FileStamp> stamp;
    juce::AudioBuffer<float> block;
};

// Why the track's file could not be decoded again for a job.
struct SourceUnreadable : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The track's file is no longer what its load measured: replaced, cut,
// rewritten or grown. A job must not master other content than that.
struct SourceChanged : std::runtime_error
{
    SourceChanged() : std::runtime_error ("the track changed after it was loaded") {}
};
