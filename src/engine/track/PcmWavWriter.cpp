/*
 * Writes integer samples as a WAV file whose header is written first with zero sizes and later
 * rewritten in place. write() packs each block to the file's sample width, appends it and counts
 * bytes and frames; flush() returns to the header, fills in the sizes from those counts and goes
 * back to the end. The header must have the same length each time, or it would run over the
 * samples. A reserved chunk therefore stands where RF64 needs its 64-bit sizes. After a failed
 * block or header, further writes and flushes are refused.
 */
#include "PcmWavWriter.h"

#include <cstring>
#include <type_traits>

namespace
{
constexpr juce::uint16 formatPcm = 1, formatExtensible = 0xfffe;
// The reserved chunk that becomes "ds64" when the file needs RF64.
constexpr int ds64Bytes = 28;
// The greatest size a 32-bit field can hold. In an RF64 file the same value in a size field tells
// readers to look in the ds64 chunk.
constexpr juce::uint64 riffLimit = 0xffffffffu;

// KSDATAFORMAT_SUBTYPE_PCM
constexpr juce::uint8 pcmSubFormat[16] = { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                          0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

juce::uint32 speakerMask (unsigned int channels)
{
    if (channels == 1) return 0x4; // front centre
    if (channels == 2) return 0x3; // front left and right
    // Zero assigns no speaker positions to other channel counts.
    return 0;
}

// Four bytes exactly, without the string's terminating zero.
bool writeChunkName (juce::OutputStream& out, const char* name) { return out.write (name, 4); }

// EBU Tech 3285: Description, Originator, OriginatorReference, date, time,
// TimeReference, Version, UMID, the loudness of version 2, reserved.
constexpr size_t bextBytes = 256 + 32 + 32 + 10 + 8 + 8 + 2 + 64 + 10 + 180;
// This comes to 346, and the whole body to 602 bytes.
constexpr size_t bextVersionOffset = 256 + 32 + 32 + 10 + 8 + 8;

juce::MemoryBlock broadcastExtensionFor (const juce::String& description)
{
    // Filled with zeros, so fields not set below read as empty.
    juce::MemoryBlock body (bextBytes, true);
    auto* bytes = static_cast<char*> (body.getData());
    // The limit includes the terminating zero, so at most 255 bytes of text are kept.
    description.copyToUTF8 (bytes, 256);
    juce::String ("Velmora II").copyToUTF8 (bytes + 256, 32);
    // The low byte of a little-endian 16-bit number; the high byte is already zero.
    bytes[bextVersionOffset] = 1;
    return body;
}
}

PcmWavWriter::PcmWavWriter (juce::OutputStream* destination, double rate, int channels, int bits, const juce::String& broadcastDescription)
    : juce::AudioFormatWriter (destination, "WAV file", rate, (unsigned int) channels, (unsigned int) bits)
{
    // Built before the first header, because its size is part of the header's length.
    if (broadcastDescription.isNotEmpty())
        broadcastExtension = broadcastExtensionFor (broadcastDescription);
    jassert (bits == 16 || bits == 24 || bits == 32);
    // The stream need not be at its start; each rewrite returns to this position.
    headerPosition = output->getPosition();
    failed = ! writeHeader();
}

PcmWavWriter::~PcmWavWriter()
{
    // Runs before the base class deletes the stream, so the sizes can still be written.
    flush();
}

bool PcmWavWriter::write (const int** samples, int frames)
{
    if (failed)
        return false;

    const auto bytesPerSample = (int) bitsPerSample / 8;
    const auto bytes = (size_t) frames * numChannels * (size_t) bytesPerSample;
    // The samples arrive as full-scale 32-bit values; the file keeps their
    // top bytes. Each is stored as four little-endian bytes whose spare ones
    // the next overwrites (the room has three more at its end), with the
    // count fixed at compile time: a byte at a time cost five times as long.
    packed.ensureSize (bytes + 3, false);
    // The byte count travels in the argument's type, which lets the generic lambda use it as a
    // constant.
    const auto pack = [&] (auto bytesKept)
    {
        constexpr int kept = decltype (bytesKept)::value;
        auto* out = static_cast<juce::uint8*> (packed.getData());
        for (int frame = 0; frame < frames; ++frame)
            for (unsigned int channel = 0; channel < numChannels; ++channel)
            {
                // The shift moves the kept bytes to the bottom, so they come first in
                // little-endian order. At 24 bits 0x12345678 becomes 0x00123456, stored as 56 34
                // 12 00, and the next sample starts on the 00. The lower bits are cut off, not
                // rounded.
                const auto value = juce::ByteOrder::swapIfBigEndian ((juce::uint32) samples[channel][frame] >> (8 * (4 - kept)));
                std::memcpy (out, &value, sizeof (value));
                out += kept;
            }
    };
    if (bytesPerSample == 2)
        pack (std::integral_constant<int, 2> {});
    else if (bytesPerSample == 3)
        pack (std::integral_constant<int, 3> {});
    else
        pack (std::integral_constant<int, 4> {});

    // Only the real bytes go out, not the spare ones at the end of the room.
    if (! output->write (packed.getData(), bytes))
    {
        failed = true;
        return false;
    }
    // Counted after the write succeeded, because the header's sizes come from these totals.
    dataBytes += bytes;
    framesWritten += (juce::uint64) frames;
    return true;
}

bool PcmWavWriter::flush()
{
    if (failed)
        return false;
    // Taken before the padding byte, so a later write() replaces that byte and the samples stay
    // contiguous. Five mono frames at 24 bits make 15 bytes: the padding is byte 15 counted from
    // 0, and the next sample starts there.
    const auto end = output->getPosition();
    if ((dataBytes & 1) != 0 && ! output->writeByte (0)) // chunks have even lengths
        return false;
    // Going back to the end lets writing continue after a flush.
    failed = ! (writeHeader() && output->setPosition (end));
    output->flush();
    return ! failed;
}

bool PcmWavWriter::writeHeader()
{
    if (! output->setPosition (headerPosition))
        return false;

    // The longer form adds 24 bytes: the extension's size field of 2 and its 22 bytes.
    const juce::uint32 formatBytes = extensible() ? 40 : 16;
    const auto extensionBytes = broadcastExtension.isEmpty() ? 0 : 8 + broadcastExtension.getSize();
    // A 16-bit file without a description has 12 + 36 + 24 + 0 + 8 = 80 bytes before its samples.
    const auto headerBytes = (juce::uint64) (12 + 8 + ds64Bytes + 8 + formatBytes + extensionBytes + 8);
    // The RIFF size leaves out its own name and size field but counts the padding byte. With that
    // 80-byte header and 1000 bytes of samples it is 1072.
    const auto riffBytes = headerBytes - 8 + dataBytes + (dataBytes & 1);
    const auto rf64 = riffBytes > riffLimit;
    const auto bytesPerFrame = numChannels * bitsPerSample / 8;

    auto& out = *output;
    // The chain stops at the first write that fails. Both variants write the same number of bytes;
    // in a plain RIFF file the reserved fields are zero.
    auto ok = writeChunkName (out, rf64 ? "RF64" : "RIFF")
              && out.writeInt ((int) (rf64 ? riffLimit : riffBytes))
              && writeChunkName (out, "WAVE")
              && writeChunkName (out, rf64 ? "ds64" : "JUNK")
              && out.writeInt (ds64Bytes)
              && out.writeInt64 ((juce::int64) (rf64 ? riffBytes : 0))
              && out.writeInt64 ((juce::int64) (rf64 ? dataBytes : 0))
              && out.writeInt64 ((juce::int64) (rf64 ? framesWritten : 0))
              && out.writeInt (0) // no table of other chunk sizes
              && writeChunkName (out, "fmt ")
              && out.writeInt ((int) formatBytes)
              && out.writeShort ((short) (extensible() ? formatExtensible : formatPcm))
              && out.writeShort ((short) numChannels)
              && out.writeInt ((int) sampleRate)
              && out.writeInt ((int) (bytesPerFrame * (juce::uint32) sampleRate))
              && out.writeShort ((short) bytesPerFrame)
              && out.writeShort ((short) bitsPerSample);
    if (extensible())
        ok = ok && out.writeShort (22) // the extension's size
             && out.writeShort ((short) bitsPerSample) // all bits are valid
             && out.writeInt ((int) speakerMask (numChannels))
             && out.write (pcmSubFormat, sizeof (pcmSubFormat));
    // The body's length is even, so no padding byte is needed after it.
    if (! broadcastExtension.isEmpty())
        ok = ok && writeChunkName (out, "bext") && out.writeInt ((int) broadcastExtension.getSize())
             && out.write (broadcastExtension.getData(), broadcastExtension.getSize());
    // This chunk comes last, so the samples follow directly. Its size leaves out the padding byte.
    return ok && writeChunkName (out, "data") && out.writeInt ((int) (rf64 ? riffLimit : dataBytes));
}
