// MP3 through libmpg123, to the real end of the stream at every MPEG
// version and rate: a length estimated from the first frames (VBR without
// a Xing header) or a second ID3 tag in front must not cut the track.
#include "TrackDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <mutex>

namespace
{
class Mp3Decoder : public TrackDecoder
{
public:
    Mp3Decoder()
    {
        // Needed once by older versions of the library, harmless in newer ones.
        static std::once_flag initialised;
        std::call_once (initialised, [] { mpg123_init(); });
        handle = mpg123_new (nullptr, nullptr);
    }

    ~Mp3Decoder() override
    {
        if (handle != nullptr)
        {
            mpg123_close (handle);
            mpg123_delete (handle);
        }
    }

    bool open (const juce::File& file)
    {
        if (handle == nullptr || ! acceptOnlyFloats())
            return false;
        long rate = 0;
        int channelCount = 0, encoding = 0;
        // Junk between frames is skipped however long it is; the library prints nothing.
        if (mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0) != MPG123_OK
            || mpg123_param (handle, MPG123_RESYNC_LIMIT, -1, 0.0) != MPG123_OK
            || mpg123_open (handle, file.getFullPathName().toRawUTF8()) != MPG123_OK
            || mpg123_getformat (handle, &rate, &channelCount, &encoding) != MPG123_OK || rate <= 0 || channelCount <= 0
            || encoding != MPG123_ENC_FLOAT_32)
            return false;
        sampleRate = (double) rate;
        channels = channelCount;
        // An estimate at best; a frame of at least 16 bytes holds at most 1152 frames.
        expectedLength = std::clamp<juce::int64> ((juce::int64) mpg123_length (handle), 0, file.getSize() / 16 * 1152);
        return true;
    }

    int read (juce::AudioBuffer<float>& destination, int offset, int frames) override
    {
        interleaved.resize ((size_t) frames * (size_t) channels);
        size_t bytes = 0;
        int status = MPG123_NEW_FORMAT;
        while (status == MPG123_NEW_FORMAT && bytes == 0)
            status = mpg123_read (handle, reinterpret_cast<unsigned char*> (interleaved.data()), interleaved.size() * sizeof (float), &bytes);
        if (status != MPG123_OK && status != MPG123_DONE && status != MPG123_NEW_FORMAT)
            return -1;

        const auto count = (int) (bytes / sizeof (float) / (size_t) channels);
        for (int channel = 0; channel < channels; ++channel)
        {
            auto* out = destination.getWritePointer (channel, offset);
            for (int i = 0; i < count; ++i)
                out[i] = interleaved[(size_t) i * (size_t) channels + (size_t) channel];
        }
        return count;
    }

private:
    // 32-bit floats at every rate, in the file's own channels.
    bool acceptOnlyFloats()
    {
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates (&rates, &count);
        if (mpg123_format_none (handle) != MPG123_OK)
            return false;
        for (size_t i = 0; i < count; ++i)
            if (mpg123_format (handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
                return false;
        return true;
    }

    mpg123_handle* handle = nullptr;
    std::vector<float> interleaved;
};
}

std::unique_ptr<TrackDecoder> openMp3Decoder (const juce::File& file, juce::String& problem)
{
    auto decoder = std::make_unique<Mp3Decoder>();
    if (! decoder->open (file))
    {
        problem = "a damaged MP3 file";
        return nullptr;
    }
    return decoder;
}
