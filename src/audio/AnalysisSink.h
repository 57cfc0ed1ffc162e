#pragma once

// Where the audio engine sends what the realtime chain produced, for the
// spectrum and the loudness meter: the realtime analysis.
class AnalysisSink
{
public:
    virtual ~AnalysisSink() = default;

    // Audio thread: must not allocate or wait.
    virtual void pushAudio (const float* const* channels, int numChannels, int numSamples) noexcept = 0;

    // At every device start, before its first block.
    virtual void setSampleRate (double sampleRate) = 0;
};
