// Ogg Opus through opusfile, at 48 kHz as Opus decodes, with the stream's
// pre-skip and end trimming applied: what was encoded, frame for frame.
#include "TrackDecoder.h"

#include <opusfile.h>

#include <vector>

namespace
{
// Owns the opusfile handle and frees it once, which is why copying is deleted. read() decodes
// interleaved floats and spreads them over the destination's channels.
class OggOpusTrackDecoder : public TrackDecoder
{
public:
    explicit OggOpusTrackDecoder (OggOpusFile* openFile) : file (openFile)
    {
        sampleRate = 48000.0;
        channels = op_channel_count (file, -1);
        // With -1 the total covers all links of a chained file, in frames at 48 kHz; a negative
        // result is an error code, which the next line keeps out of the expected length.
        declaredLength = op_pcm_total (file, -1);
        expectedLength = std::max<juce::int64> (0, declaredLength);
    }

    ~OggOpusTrackDecoder() override { op_free (file); }
    OggOpusTrackDecoder (const OggOpusTrackDecoder&) = delete;
    OggOpusTrackDecoder& operator= (const OggOpusTrackDecoder&) = delete;

    int read (juce::AudioBuffer<float>& destination, int offset, int frames) override
    {
        interleaved.resize ((size_t) frames * (size_t) channels);
        // The size passed is in floats over all channels, but the count returned is in frames per
        // channel. It can be less than asked for before the end; 0 is the end.
        const auto count = op_read_float (file, interleaved.data(), (int) interleaved.size(), nullptr);
        if (count < 0)
            return -1;
        // In stereo, frame 10 of channel 1 is at index 10 * 2 + 1 = 21.
        for (int channel = 0; channel < channels; ++channel)
        {
            auto* out = destination.getWritePointer (channel, offset);
            for (int i = 0; i < count; ++i)
                out[i] = interleaved[(size_t) (i * channels + channel)];
        }
        return count;
    }

private:
    OggOpusFile* file;
    std::vector<float> interleaved;
};
}

std::unique_ptr<TrackDecoder> openOpusDecoder (const juce::File& file, juce::String& problem)
{
    int error = 0;
    auto* opened = op_open_file (file.getFullPathName().toRawUTF8(), &error);
    // A stream that cannot give its total length is refused too. No decoder owns the handle yet,
    // so it has to be freed here.
    if (opened == nullptr || op_channel_count (opened, -1) <= 0 || op_pcm_total (opened, -1) < 0)
    {
        if (opened != nullptr)
            op_free (opened);
        problem = "a damaged Opus file";
        return nullptr;
    }
    // From here the decoder frees the handle.
    return std::make_unique<OggOpusTrackDecoder> (opened);
}
