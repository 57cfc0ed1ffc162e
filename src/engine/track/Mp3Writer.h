#pragma once

#include "LossyWriter.h"

#include <vector>

typedef struct lame_global_struct lame_global_flags;

// MP3 by LAME, from float samples: constant 320 kbit/s or the best variable
// quality (V0). The file starts with a LAME/Xing frame that gives the
// encoder's delay and padding, so that a decoder gives back exactly the
// frames written, with no gap between tracks. The stream must be able to
// seek back: that frame is written last. 8 to 48 kHz, one or two channels.
class Mp3Writer final : public LossyWriter
{
public:
    enum class Mode
    {
        cbr320,
        v0
    };

    // Takes ownership of `stream`; check isReady() before writing.
    Mp3Writer (juce::OutputStream* stream, double sampleRate, int channels, Mode mode);
    ~Mp3Writer() override;

    bool isReady() const noexcept override { return ready; }
    static bool takesSampleRate (double sampleRate);

    bool write (const int** samples, int numSamples) override;

    // Ends the stream and writes the LAME/Xing frame; false when a write failed.
    bool finish() override;

private:
    bool writeEncoded (int bytes);

    lame_global_flags* lame = nullptr;
    std::vector<unsigned char> encoded;
    bool ready = false, finished = false;
};
