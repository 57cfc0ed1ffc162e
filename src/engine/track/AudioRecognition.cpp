#include "AudioRecognition.h"

#include "AudioChunks.h"

#include <cstring>

namespace
{
using Kind = RecognisedAudio::Kind;

const char* const readableFormats = "the readable ones are WAV, AIFF, MP3, FLAC and Opus";

RecognisedAudio unreadable (const juce::String& problem)
{
    return { Kind::unreadable, {}, problem };
}

RecognisedAudio unsupported (const juce::String& format)
{
    return unreadable ("unsupported format (" + format + "); " + readableFormats);
}

bool hasTag (const juce::MemoryBlock& bytes, size_t offset, const char* tag)
{
    const auto length = std::strlen (tag);
    return bytes.getSize() >= offset + length && std::memcmp (static_cast<const char*> (bytes.getData()) + offset, tag, length) == 0;
}

juce::String waveCodeName (int code)
{
    switch (code)
    {
        case 2: return "ADPCM WAV";
        case 6: return "A-law WAV";
        case 7: return "\xc2\xb5-law WAV";
        case 0x11: return "IMA ADPCM WAV";
        case 0x55: return "MP3 in WAV";
        default: return "WAV with format code " + juce::String (code);
    }
}

// What the "fmt " chunk of a RIFF or RF64 file says, wherever it lies.
RecognisedAudio recogniseWave (juce::InputStream& stream)
{
    const auto format = findAudioChunk (stream, "fmt ", false);
    if (! format || format->size < 16)
        return unreadable ("a damaged WAV file");
    auto code = (int) (juce::uint16) stream.readShort();
    stream.skipNextBytes (12); // channels, rate, bytes a second, block alignment
    const auto bits = (int) (juce::uint16) stream.readShort();
    if (code == 0xfffe && format->size >= 40)
    {
        stream.skipNextBytes (8); // extension size, valid bits, channel mask
        code = (int) (juce::uint16) stream.readShort(); // the sub-format's first two bytes are its code
    }
    if (code == 1)
        return { Kind::wav, "a WAV file", {} };
    if (code != 3)
        return unsupported (waveCodeName (code));
    if (bits == 32)
        return { Kind::wav, "a WAV file", {} };
    if (bits == 64)
        return { Kind::wavFloat64, "a WAV file", {} };
    return unreadable ("a damaged WAV file: its header calls " + juce::String (bits) + "-bit samples floating point");
}

// AIFC names its compression in the "COMM" chunk; the uncompressed ones
// (big- or little-endian integers, 32-bit floats) are read like AIFF.
RecognisedAudio recogniseAifc (juce::InputStream& stream)
{
    const auto common = findAudioChunk (stream, "COMM", true);
    char compression[5] {};
    stream.skipNextBytes (18); // channels, frames, sample size, rate
    if (! common || common->size < 22 || stream.read (compression, 4) != 4)
        return unreadable ("a damaged AIFF file");
    for (const auto* plain : { "NONE", "twos", "sowt", "fl32", "FL32" })
        if (std::memcmp (compression, plain, 4) == 0)
            return { Kind::aiff, "an AIFF file", {} };
    if (std::memcmp (compression, "alaw", 4) == 0 || std::memcmp (compression, "ALAW", 4) == 0)
        return unsupported ("A-law AIFC");
    if (std::memcmp (compression, "ulaw", 4) == 0 || std::memcmp (compression, "ULAW", 4) == 0)
        return unsupported ("\xc2\xb5-law AIFC");
    return unsupported ("compressed AIFF (AIFC, " + juce::String (compression).trim() + ")");
}

// An MPEG audio frame header: sync, a version, a layer, a bit rate and a
// sample rate that exist. Gives the frame's length in bytes, 0 when it is none
// (or a free-format frame, whose length its header does not say).
int mpegFrameLength (const juce::uint8* h)
{
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0)
        return 0;
    const auto version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3;
    const auto bitRateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
    if (version == 1 || layer == 0 || bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3)
        return 0;

    static constexpr int bitRates[2][3][15] = {
        // MPEG-1: layers I, II, III
        { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
          { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
          { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
        // MPEG-2 and 2.5
        { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } },
    };
    static constexpr int rates[4][3] = { { 11025, 12000, 8000 }, {}, { 22050, 24000, 16000 }, { 44100, 48000, 32000 } };
    const auto mpeg1 = version == 3;
    const auto layerIndex = 3 - layer; // 0: layer I
    const auto bitRate = bitRates[mpeg1 ? 0 : 1][layerIndex][bitRateIndex] * 1000;
    const auto rate = rates[version][rateIndex];
    if (layerIndex == 0)
        return (12 * bitRate / rate + padding) * 4;
    return (layerIndex == 2 && ! mpeg1 ? 72 : 144) * bitRate / rate + padding;
}

// Past any ID3v2 tags (some files carry two), an MPEG frame whose
// successor starts where its length says: two in a row do not happen by chance.
bool isMpegAudio (juce::InputStream& stream)
{
    juce::int64 start = 0;
    for (juce::uint8 tag[10]; stream.setPosition (start) && stream.read (tag, 10) == 10 && std::memcmp (tag, "ID3", 3) == 0;)
    {
        const auto size = ((tag[6] & 0x7f) << 21) | ((tag[7] & 0x7f) << 14) | ((tag[8] & 0x7f) << 7) | (tag[9] & 0x7f);
        start += 10 + size + ((tag[5] & 0x10) != 0 ? 10 : 0);
    }

    juce::MemoryBlock head;
    stream.setPosition (start);
    stream.readIntoMemoryBlock (head, 8192);
    const auto* bytes = static_cast<const juce::uint8*> (head.getData());
    for (size_t at = 0; at + 4 <= head.getSize(); ++at)
    {
        const auto length = mpegFrameLength (bytes + at);
        if (length > 0 && at + (size_t) length + 4 <= head.getSize() && mpegFrameLength (bytes + at + length) > 0)
            return true;
    }
    return false;
}
}

RecognisedAudio recogniseAudio (const juce::File& file)
{
    const auto stream = file.createInputStream();
    if (stream == nullptr)
        return unreadable ("it cannot be read");
    juce::MemoryBlock head;
    // An Ogg stream names its codec in the first packet, after the page header.
    stream->readIntoMemoryBlock (head, 36);

    if ((hasTag (head, 0, "RIFF") || hasTag (head, 0, "RF64")) && hasTag (head, 8, "WAVE"))
        return recogniseWave (*stream);
    if (hasTag (head, 0, "riff") && head.getSize() >= 16 && static_cast<const juce::uint8*> (head.getData())[4] == 0x2e)
        return unsupported ("Wave64");
    if (hasTag (head, 0, "FORM") && hasTag (head, 8, "AIFF"))
        return { Kind::aiff, "an AIFF file", {} };
    if (hasTag (head, 0, "FORM") && hasTag (head, 8, "AIFC"))
        return recogniseAifc (*stream);
    if (hasTag (head, 0, "fLaC"))
        return { Kind::flac, "a FLAC file", {} };
    if (hasTag (head, 0, "OggS") && hasTag (head, 28, "OpusHead"))
        return { Kind::opus, "an Opus file", {} };
    if (hasTag (head, 0, "OggS"))
        return unsupported ("Ogg");
    if (hasTag (head, 4, "ftyp"))
        return unsupported ("MP4/M4A");
    if (isMpegAudio (*stream))
        return { Kind::mp3, "an MP3 file", {} };
    if (hasTag (head, 0, "ID3"))
        return unreadable ("a damaged MP3 file");
    return unreadable ("not a recognisable audio file; " + juce::String (readableFormats));
}

std::optional<RecognisedAudio::Kind> kindOfExtension (const juce::String& extension)
{
    const auto lower = extension.toLowerCase();
    if (lower == ".wav")
        return Kind::wav;
    if (lower == ".aif" || lower == ".aiff")
        return Kind::aiff;
    if (lower == ".flac")
        return Kind::flac;
    if (lower == ".mp3")
        return Kind::mp3;
    if (lower == ".opus")
        return Kind::opus;
    return std::nullopt;
}
