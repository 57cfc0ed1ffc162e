/*
 * Encodes float samples with libopusenc, which hands its finished Ogg pages back through callbacks
 * that write to the JUCE stream. The constructor creates the encoder, and a null encoder marks the
 * writer as unusable. write() interleaves each block and feeds it in; finish() drains what the
 * encoder still holds. A failed write is remembered, so later writes are refused and finish()
 * reports it.
 */
#include "OpusWriter.h"

#include <opusenc.h>

namespace
{
int writePages (void* writer, const unsigned char* bytes, opus_int32 length)
{
    // The library takes 0 as success, the reverse of the stream's bool.
    return static_cast<juce::OutputStream*> (writer)->write (bytes, (size_t) length) ? 0 : 1;
}

// The stream is the writer's to close.
int leaveOpen (void*)
{
    return 0;
}
}

OpusWriter::OpusWriter (juce::OutputStream* stream, double rate, int channels, int bitrate)
    : LossyWriter (stream, "Opus", rate, (unsigned int) channels, 32)
{
    usesFloatingPointData = true;
    if (channels != 1 && channels != 2)
        return;
    const OpusEncCallbacks callbacks { writePages, leaveOpen };
    auto* comments = ope_comments_create();
    int error = OPE_OK;
    // The 0 is the channel mapping family, which covers mono and stereo only; hence the check
    // above.
    encoder = ope_encoder_create_callbacks (&callbacks, output, comments, (opus_int32) rate, channels, 0, &error);
    ope_comments_destroy (comments);
    // An encoder that refuses the bitrate is dropped, so isReady() gives false and the destructor
    // has nothing to end.
    if (encoder != nullptr && (error != OPE_OK || ope_encoder_ctl (encoder, OPUS_SET_BITRATE (bitrate)) != OPE_OK))
    {
        ope_encoder_destroy (encoder);
        encoder = nullptr;
    }
}

OpusWriter::~OpusWriter()
{
    // Draining needs both the encoder and the stream, so it comes before either is destroyed.
    finish();
    if (encoder != nullptr)
        ope_encoder_destroy (encoder);
}

bool OpusWriter::write (const int** samples, int numSamples)
{
    if (encoder == nullptr || finished || failed)
        return false;
    const auto channels = (int) numChannels;
    interleaved.resize ((size_t) numSamples * (size_t) channels);
    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* source = reinterpret_cast<const float*> (samples[channel]);
        for (int i = 0; i < numSamples; ++i)
            interleaved[(size_t) (i * channels + channel)] = source[i];
    }
    // The count is in frames per channel, not in floats.
    failed = ope_encoder_write_float (encoder, interleaved.data(), numSamples) != OPE_OK;
    return ! failed;
}

bool OpusWriter::finish()
{
    // A repeated call gives the first call's result and leaves the stream alone.
    if (encoder == nullptr || finished)
        return encoder != nullptr && ! failed;
    finished = true;
    // After a failed write the encoder is not drained.
    failed = failed || ope_encoder_drain (encoder) != OPE_OK;
    output->flush();
    return ! failed;
}
