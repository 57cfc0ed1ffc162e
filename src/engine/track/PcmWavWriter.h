#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Writes integer PCM WAV at 16, 24 or 32 bits. JUCE's own writer stores
// 32 bits as floating point; this one keeps every depth integer, with the
// WAVE_FORMAT_EXTENSIBLE header the format asks for above 16 bits, and
// turns into RF64 when the data outgrows the 4 GB a RIFF size can hold.
// A description given goes into a BWF "bext" chunk (version 1, nothing but
// the description and the originator), as broadcast tools read it.
// Takes ownership of `destination`, which must be able to seek back to the
// header; the header is completed by flush() and by the destructor.
class PcmWavWriter final : public juce::AudioFormatWriter
{
public:
    PcmWavWriter (juce::OutputStream* destination, double sampleRate, int channels, int bitsPerSample,
                  const juce::String& broadcastDescription = {});
    ~PcmWavWriter() override;

    bool write (const int** samples, int frames) override;
    bool flush() override;

private:
    bool writeHeader();
    bool extensible() const { return bitsPerSample > 16; }

    juce::MemoryBlock packed;
    juce::MemoryBlock broadcastExtension; // the bext chunk's body, or empty
    juce::int64 headerPosition = 0;
    juce::uint64 dataBytes = 0, framesWritten = 0;
    bool failed = false;
};
