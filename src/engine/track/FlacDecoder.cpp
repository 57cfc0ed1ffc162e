// FLAC through libFLAC itself, frame by frame to the end of the stream: the
// header's length is not trusted, in either direction.
#include "TrackDecoder.h"

#include <FLAC/stream_decoder.h>

namespace
{
class FlacDecoder : public TrackDecoder
{
public:
    FlacDecoder() : decoder (FLAC__stream_decoder_new()) {}
    ~FlacDecoder() override
    {
        if (decoder != nullptr)
            FLAC__stream_decoder_delete (decoder);
    }

    bool open (const juce::File& file)
    {
        return decoder != nullptr
            && FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), &FlacDecoder::written, &FlacDecoder::metadata,
                                               &FlacDecoder::failed, this)
                   == FLAC__STREAM_DECODER_INIT_STATUS_OK
            && FLAC__stream_decoder_process_until_end_of_metadata (decoder) && channels > 0 && sampleRate > 0.0
            && trustTheFramesRate();
    }

    int read (juce::AudioBuffer<float>& destination, int offset, int frames) override
    {
        while (pendingFrames == pendingPosition)
        {
            if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
                return 0;
            pendingFrames = pendingPosition = 0;
            if (! FLAC__stream_decoder_process_single (decoder))
                return FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM ? 0 : -1;
        }
        const auto count = std::min (frames, pendingFrames - pendingPosition);
        for (int channel = 0; channel < channels; ++channel)
            destination.copyFrom (channel, offset, pending, channel, pendingPosition, count);
        pendingPosition += count;
        return count;
    }

private:
    // Players go by the rate each frame carries; a header that disagrees is
    // the damaged part. The first frame is decoded now and read first.
    bool trustTheFramesRate()
    {
        if (! FLAC__stream_decoder_process_single (decoder))
            return false;
        if (frameRate > 0 && frameRate != sampleRate)
        {
            const auto framesSay = juce::String ((int) frameRate) + " Hz";
            warnings.add ("its frames say " + framesSay + " where its header says " + juce::String ((int) sampleRate) + " Hz; it was read at " + framesSay);
            sampleRate = frameRate;
        }
        return true;
    }

    static FLAC__StreamDecoderWriteStatus written (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const samples[], void* self)
    {
        auto& owner = *static_cast<FlacDecoder*> (self);
        const auto frames = (int) frame->header.blocksize;
        if ((int) frame->header.channels != owner.channels || frame->header.bits_per_sample == 0)
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        owner.pending.setSize (owner.channels, frames, false, false, true);
        const auto scale = 1.0f / (float) (1u << (frame->header.bits_per_sample - 1));
        for (int channel = 0; channel < owner.channels; ++channel)
        {
            auto* out = owner.pending.getWritePointer (channel);
            for (int i = 0; i < frames; ++i)
                out[i] = (float) samples[channel][i] * scale;
        }
        owner.pendingFrames = frames;
        owner.frameRate = (double) frame->header.sample_rate;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* self)
    {
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;
        auto& owner = *static_cast<FlacDecoder*> (self);
        const auto& info = block->data.stream_info;
        owner.sampleRate = info.sample_rate;
        owner.channels = (int) info.channels;
        // 0 means the encoder did not know.
        owner.declaredLength = info.total_samples > 0 ? (juce::int64) info.total_samples : -1;
        owner.expectedLength = std::max<juce::int64> (0, owner.declaredLength);
        // The largest block, so that decoding never allocates.
        owner.pending.setSize (owner.channels, (int) std::max (info.max_blocksize, 4608u));
    }

    // A damaged frame is skipped and decoding goes on, as every FLAC player does.
    static void failed (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    FLAC__StreamDecoder* decoder;
    juce::AudioBuffer<float> pending;
    int pendingFrames = 0, pendingPosition = 0;
    double frameRate = 0.0;
};
}

std::unique_ptr<TrackDecoder> openFlacDecoder (const juce::File& file, juce::String& problem)
{
    auto decoder = std::make_unique<FlacDecoder>();
    if (! decoder->open (file))
    {
        problem = "a damaged FLAC file";
        return nullptr;
    }
    // A header may claim far more than the file holds: a frame of at least
    // 8 + channels bytes holds at most 65535 frames.
    decoder->expectedLength = std::min (decoder->expectedLength, file.getSize() / (8 + decoder->channels) * 65535);
    return decoder;
}
