/*
 * Encodes float samples with LAME and puts the MP3 bytes into the output stream. The constructor
 * sets up the encoder and marks the writer ready only if LAME accepts the settings; write() then
 * encodes block by block, and finish() flushes the encoder and goes back to fill in the first
 * frame. All encoded bytes pass through one scratch buffer, which is resized before each encoding
 * or flushing call.
 */
#include "Mp3Writer.h"

#include <lame/lame.h>

#include <array>

namespace
{
// LAME's own bound for a block's output: 1.25 times its frames, and 7200 bytes more.
int encodedBound (int frames)
{
    // For 1152 frames this is 1152 + 288 + 7200 = 8640 bytes.
    return frames + frames / 4 + 7200;
}
}

Mp3Writer::Mp3Writer (juce::OutputStream* stream, double rate, int channels, Mode mode)
    : LossyWriter (stream, "MP3", rate, (unsigned int) channels, 32)
{
    // The int pointers given to write() then carry the bits of floats, which is why it casts them
    // back.
    usesFloatingPointData = true;
    lame = lame_init();
    // An early return leaves ready false; the destructor still closes the handle.
    if (lame == nullptr || (channels != 1 && channels != 2) || ! takesSampleRate (rate))
        return;
    lame_set_in_samplerate (lame, (int) rate);
    // Set to the input rate, so that LAME does not pick a lower one and resample.
    lame_set_out_samplerate (lame, (int) rate);
    lame_set_num_channels (lame, channels);
    lame_set_mode (lame, channels == 1 ? MONO : JOINT_STEREO);
    // LAME's own default: -q 2 took twice as long here (29 s against 14 s to
    // encode 5 minutes at 320 kbit/s) for no difference a listener hears.
    lame_set_quality (lame, 3);
    // A tag in front of the audio would occupy position 0, where finish() writes the LAME frame.
    lame_set_write_id3tag_automatic (lame, 0);
    lame_set_bWriteVbrTag (lame, 1);
    if (mode == Mode::cbr320)
    {
        lame_set_VBR (lame, vbr_off);
        lame_set_brate (lame, 320);
    }
    else
    {
        lame_set_VBR (lame, vbr_default);
        lame_set_VBR_quality (lame, 0.0f);
    }
    ready = lame_init_params (lame) >= 0;
}

Mp3Writer::~Mp3Writer()
{
    finish();
    if (lame != nullptr)
        lame_close (lame);
}

bool Mp3Writer::takesSampleRate (double rate)
{
    constexpr std::array<double, 9> rates { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };
    return std::find (rates.begin(), rates.end(), rate) != rates.end();
}

bool Mp3Writer::write (const int** samples, int numSamples)
{
    // An empty block is no failure as long as the writer can still take samples.
    if (! ready || finished || numSamples <= 0)
        return ready && ! finished;
    const auto* left = reinterpret_cast<const float*> (samples[0]);
    // Mono passes the same channel twice, so LAME gets a valid pointer on both sides.
    const auto* right = numChannels > 1 ? reinterpret_cast<const float*> (samples[1]) : left;
    encoded.resize ((size_t) encodedBound (numSamples));
    return writeEncoded (lame_encode_buffer_ieee_float (lame, left, right, numSamples, encoded.data(), (int) encoded.size()));
}

bool Mp3Writer::finish()
{
    if (! ready || finished)
        return ready;
    // Set before the flush, so the destructor's call does not end the stream a second time, even
    // after a failure.
    finished = true;
    encoded.resize ((size_t) encodedBound (0));
    if (! writeEncoded (lame_encode_flush (lame, encoded.data(), (int) encoded.size())))
        return false;

    // The first frame of the stream was kept free for this one.
    encoded.resize (encodedBound (0));
    // LAME returns the size it needs when the buffer is too small, without filling it, hence the
    // comparison with the buffer's size below.
    const auto tagBytes = lame_get_lametag_frame (lame, encoded.data(), encoded.size());
    const auto end = output->getPosition();
    const auto written = tagBytes > 0 && tagBytes <= encoded.size() && output->setPosition (0)
                         && output->write (encoded.data(), tagBytes) && output->setPosition (end);
    output->flush();
    return written;
}

bool Mp3Writer::writeEncoded (int bytes)
{
    // Negative values are LAME's error codes. Zero is normal: the encoder holds samples back until
    // it has a whole frame.
    return bytes >= 0 && (bytes == 0 || output->write (encoded.data(), (size_t) bytes));
}
