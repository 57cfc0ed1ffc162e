#pragma once

#include "LossyWriter.h"

#include <vector>

struct OggOpusEnc;

// Ogg Opus by libopusenc, from float samples, at `bitrate` bits a second.
// Any input rate: Opus decodes at 48 kHz, and the stream's pre-skip and
// last granule give a decoder exactly the master's duration, no gap added.
// One or two channels.
class OpusWriter final : public LossyWriter
{
public:
    // Takes ownership of `stream`; check isReady() before writing.
    OpusWriter (juce::OutputStream* stream, double sampleRate, int channels, int bitrate);
    ~OpusWriter() override;

    bool isReady() const noexcept override { return encoder != nullptr; }

    bool write (const int** samples, int numSamples) override;

    // Ends the stream; false when a write failed.
    bool finish() override;

private:
    OggOpusEnc* encoder = nullptr;
    std::vector<float> interleaved;
    bool failed = false, finished = false;
};
