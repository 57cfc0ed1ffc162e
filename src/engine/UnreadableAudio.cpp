/*
 * Turns the first 4096 bytes of a rejected file into a phrase that says why. Leading tags are
 * tried one by one: a format outside the readable list is called unsupported, while a readable one
 * is called damaged. WAV files need a further look at their format code.
 */
#include "UnreadableAudio.h"

namespace
{
const char* const readableFormats = "the readable ones are WAV, AIFF, MP3 and FLAC";

juce::String unsupported (const juce::String& format)
{
    return "unsupported format (" + format + "); " + readableFormats;
}

bool startsWith (const juce::MemoryBlock& bytes, size_t offset, const char* tag)
{
    const auto length = std::strlen (tag);
    // The size test comes first, so that a short or empty head never has memory compared past its
    // end.
    return bytes.getSize() >= offset + length && std::memcmp (static_cast<const char*> (bytes.getData()) + offset, tag, length) == 0;
}

// The WAVE format code of the "fmt " chunk, or -1 when there is none.
int waveFormatCode (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    // Chunks begin after the 12 bytes of RIFF, size and WAVE; 10 more are needed for a chunk's
    // 8-byte header and the 2-byte code.
    for (size_t chunk = 12; chunk + 10 <= bytes.getSize();)
    {
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (data + chunk + 4);
        if (startsWith (bytes, chunk, "fmt "))
            return juce::ByteOrder::littleEndianShort (data + chunk + 8);
        // Chunks are padded to even lengths: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        chunk += 8 + size + (size & 1);
    }
    return -1;
}

juce::String waveCodeName (int code)
{
    switch (code)
    {
        case 2: return "ADPCM WAV";
        case 6: return "A-law WAV";
        case 7: return "\xc2\xb5-law WAV";
        case 0x55: return "MP3 in WAV";
        default: return "WAV with format code " + juce::String (code);
    }
}
}

juce::String whyAudioIsUnreadable (const juce::File& file)
{
    juce::MemoryBlock head;
    if (auto stream = file.createInputStream())
        stream->readIntoMemoryBlock (head, 4096);

    if (startsWith (head, 0, "OggS"))
        return unsupported ("Ogg");
    if (startsWith (head, 4, "ftyp"))
        return unsupported ("MP4/M4A");
    if (startsWith (head, 0, "RIFF") && startsWith (head, 8, "WAVE"))
    {
        const auto code = waveFormatCode (head);
        // A negative code means that the head held no format chunk, which counts as damage, just
        // as the three codes accepted here do.
        return code == 1 || code == 3 || code == 0xfffe || code < 0 ? juce::String ("a damaged WAV file") : unsupported (waveCodeName (code));
    }
    if (startsWith (head, 0, "FORM") && startsWith (head, 8, "AIFC"))
        return unsupported ("compressed AIFF (AIFC)");
    if (startsWith (head, 0, "FORM") && startsWith (head, 8, "AIFF"))
        return "a damaged AIFF file";
    if (startsWith (head, 0, "fLaC"))
        return "a damaged FLAC file";
    if (startsWith (head, 0, "ID3"))
        return "a damaged MP3 file";
    return "not a recognisable audio file; " + juce::String (readableFormats);
}
