/*
 * Gives random access to an Ogg Opus file through JUCE's reader interface. openOpusReader opens
 * the file and hands the handle to the reader, which takes its channel count and length from it
 * and frees it at the end. readSamples seeks when needed, then decodes in a loop until the request
 * is filled or the stream stops. The position it keeps between calls has to match where opusfile
 * stands.
 */
#include "OpusReader.h"

#include <opusfile.h>

#include <vector>

namespace
{
class OpusReader : public juce::AudioFormatReader
{
public:
    // The base class gets no stream, because opusfile does its own reading.
    explicit OpusReader (OggOpusFile* openFile) : juce::AudioFormatReader (nullptr, "Opus"), file (openFile)
    {
        sampleRate = 48000.0;
        numChannels = (unsigned int) op_channel_count (file, -1);
        lengthInSamples = op_pcm_total (file, -1);
        bitsPerSample = 32;
        usesFloatingPointData = true;
    }

    ~OpusReader() override { op_free (file); }

    bool readSamples (int* const* destination, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override
    {
        // A read that carries on where the last one ended needs no seek.
        if (startSampleInFile != position && op_pcm_seek (file, startSampleInFile) != 0)
            return false;
        position = startSampleInFile;
        const auto channels = (int) numChannels;
        // One call can give fewer frames than asked for. If 960 of 4800 arrive, the next round
        // asks for 3840 and writes them after the first 960.
        for (int done = 0; done < numSamples;)
        {
            interleaved.resize ((size_t) (numSamples - done) * (size_t) channels);
            const auto count = op_read_float (file, interleaved.data(), (int) interleaved.size(), nullptr);
            // Both the end and an error leave the rest of the destination silent, but an error
            // returns false.
            if (count <= 0)
            {
                // Past the end, silence, as JUCE's readers give.
                for (int channel = 0; channel < numDestChannels; ++channel)
                    if (destination[channel] != nullptr)
                        std::fill_n (reinterpret_cast<float*> (destination[channel]) + startOffsetInDestBuffer + done, numSamples - done, 0.0f);
                return count == 0;
            }
            // Null destinations are skipped. Channels beyond the file's own repeat its last one,
            // so a mono file fills both sides of a stereo buffer.
            for (int channel = 0; channel < numDestChannels; ++channel)
                if (auto* out = reinterpret_cast<float*> (destination[channel]))
                    for (int i = 0; i < count; ++i)
                        out[startOffsetInDestBuffer + done + i] = interleaved[(size_t) (i * channels + std::min (channel, channels - 1))];
            done += count;
            position += count;
        }
        return true;
    }

private:
    OggOpusFile* file;
    juce::int64 position = 0;
    std::vector<float> interleaved;
};
}

std::unique_ptr<juce::AudioFormatReader> openOpusReader (const juce::File& file)
{
    int error = 0;
    auto* opened = op_open_file (file.getFullPathName().toRawUTF8(), &error);
    if (opened == nullptr)
        return nullptr;
    return std::make_unique<OpusReader> (opened);
}
