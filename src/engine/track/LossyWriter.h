#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// A writer that encodes float samples into a lossy stream, which must be
// ended (the encoder's last frames, a header written back) before the file
// is complete; ending says whether every write went through.
class LossyWriter : public juce::AudioFormatWriter
{
public:
    using juce::AudioFormatWriter::AudioFormatWriter;

    virtual bool isReady() const noexcept = 0;
    virtual bool finish() = 0;
};
