#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Small generated audio files, made at test time.
namespace AudioFixtures
{
// A sine per channel at 440 Hz × (channel + 1) and the given level.
juce::AudioBuffer<float> tone (int channels, int samples, double sampleRate, float level = 0.5f);

// Broadband stereo, so that every octave holds more than the 16-bit floor.
juce::AudioBuffer<float> broadbandNoise (float level, double seconds, double rate, float sideShare = 0.5f);

// Writes `buffer` as 16-bit integer PCM in the format the extension names:
// .wav, .aif/.aiff, .flac, .mp3 (through the lame encoder), or .opus
// (through the program's own writer). True on success.
bool write (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate);

// A WAV file written by hand: `format` 1 (integer PCM) or 3 (float), the
// data chunk declaring `declaredBytes` whatever follows it. Its fields take
// what they are given, however absurd (65535 channels, 4 GHz).
juce::MemoryBlock wavBytes (int format, int bitsPerSample, int channels, const juce::MemoryBlock& data, juce::uint32 declaredBytes,
                            juce::uint32 sampleRate = 44100);

// A reader for any format the processor decodes; null when none can.
std::unique_ptr<juce::AudioFormatReader> reader (const juce::File& file);

// A folder that removes itself, for fixture files.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

private:
    juce::File folder;
};
}
