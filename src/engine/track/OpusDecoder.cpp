// Ogg Opus through opusfile, at 48 kHz as Opus decodes, with the stream's
// pre-skip and end trimming applied: what was encoded, frame for frame.
#include "OpusReader.h"
#include "TrackDecoder.h"

#include <vector>

namespace
{
class OpusDecoder : public TrackDecoder
{
public:
    explicit OpusDecoder (std::unique_ptr<juce::AudioFormatReader> opened) : reader (std::move (opened)), channelPointers (reader->numChannels)
    {
        sampleRate = reader->sampleRate;
        channels = (int) reader->numChannels;
        declaredLength = reader->lengthInSamples;
        expectedLength = std::max<juce::int64> (0, declaredLength);
    }

    int read (juce::AudioBuffer<float>& destination, int offset, int frames) override
    {
        const auto count = (int) std::min<juce::int64> (frames, declaredLength - position);
        if (count <= 0)
            return 0;
        for (int channel = 0; channel < channels; ++channel)
            channelPointers[(size_t) channel] = destination.getWritePointer (channel, offset);
        if (! reader->read (channelPointers.data(), channels, position, count))
            return -1;
        position += count;
        return count;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    std::vector<float*> channelPointers;
    juce::int64 position = 0;
};
}

std::unique_ptr<TrackDecoder> openOpusDecoder (const juce::File& file, juce::String& problem)
{
    auto reader = openOpusReader (file);
    if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples < 0)
    {
        problem = "a damaged Opus file";
        return nullptr;
    }
    return std::make_unique<OpusDecoder> (std::move (reader));
}
