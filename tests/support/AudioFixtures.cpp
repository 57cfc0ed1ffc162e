/*
 * Generates test signals and puts them on disk or in memory as audio files. Samples go from a
 * generator into `write`, which picks an encoder by the file's extension, and `reader` opens the
 * result again. `wavBytes` bypasses the encoders and lays out the header by hand, so that it can
 * disagree with its data. `ScratchFolder` gives the files a place that lasts as long as the
 * object.
 */
#include "AudioFixtures.h"

#include "engine/track/TrackWriter.h"

namespace AudioFixtures
{
juce::AudioBuffer<float> tone (int channels, int samples, double sampleRate, float level)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (channel, i, level * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (channel + 1) * i / sampleRate));
    return buffer;
}

juce::AudioBuffer<float> broadbandNoise (float level, double seconds, double rate, float sideShare)
{
    juce::AudioBuffer<float> buffer (2, (int) (seconds * rate));
    // The fixed seed makes every call with the same arguments return the same samples.
    juce::Random random (7);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Drawn once per frame and used by both channels, so it forms the mono part; the draws
        // below differ per channel. With a `sideShare` of 0.5 a sample stays within 0.75 ×
        // `level`.
        const auto shared = random.nextFloat() - 0.5f;
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, level * (shared + sideShare * (random.nextFloat() - 0.5f)));
    }
    return buffer;
}

namespace
{
std::unique_ptr<juce::AudioFormat> formatFor (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (extension == ".aif" || extension == ".aiff")
        return std::make_unique<juce::AiffAudioFormat>();
    if (extension == ".flac")
        return std::make_unique<juce::FlacAudioFormat>();
    // Null is no error yet: `write` goes on to try mp3 and opus.
    return nullptr;
}

bool writeWithFormat (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // JUCE's file stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 16, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer now owns the stream and will delete it; keeping it here too would free it twice.
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
}

juce::MemoryBlock wavBytes (int format, int bitsPerSample, int channels, const juce::MemoryBlock& data, juce::uint32 declaredBytes,
                            juce::uint32 sampleRate)
{
    juce::MemoryOutputStream out;
    // The header's fields are as wide as the format makes them; what does not fit is cut, as a careless writer would.
    const auto blockAlign = (juce::uint64) channels * (juce::uint64) bitsPerSample / 8;
    out.write ("RIFF", 4);
    // The 36 bytes are "WAVE" (4), the fmt chunk (8 + 16) and the data chunk's header (8). The sum
    // is capped, since 0xFFFFFFFF + 36 would otherwise wrap to 35.
    out.writeInt ((int) (juce::uint32) std::min<juce::uint64> (36u + (juce::uint64) declaredBytes, 0xFFFFFFFFu));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort ((short) format);
    out.writeShort ((short) channels);
    out.writeInt ((int) sampleRate);
    // Multiplied in 64 bits, then cut to the low 32.
    out.writeInt ((int) (juce::uint32) (sampleRate * blockAlign));
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bitsPerSample);
    out.write ("data", 4);
    out.writeInt ((int) declaredBytes);
    out.write (data.getData(), data.getSize());
    return out.getMemoryBlock();
}

bool write (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    if (auto format = formatFor (file))
        return writeWithFormat (*format, file, buffer, sampleRate);

    if (file.hasFileExtension ("mp3"))
    {
        const auto wav = file.withFileExtension ("source.wav");
        juce::WavAudioFormat wavFormat;
        if (! writeWithFormat (wavFormat, wav, buffer, sampleRate))
            return false;

        juce::ChildProcess lame;
        const auto started = lame.start (juce::StringArray { "lame", "--quiet", "-b", "192",
                                                             wav.getFullPathName(), file.getFullPathName() });
        // Short-circuiting matters: the exit code is read only once lame has started and ended
        // within 30 seconds.
        const auto finished = started && lame.waitForProcessToFinish (30000) && lame.getExitCode() == 0;
        // Runs whether or not the encoding succeeded, so the intermediate file doesn't linger.
        wav.deleteFile();
        return finished && file.existsAsFile();
    }
    if (file.hasFileExtension ("opus"))
    {
        ExportSettings opus;
        opus.format = TrackFormat::opus;
        return writeProcessedTrack (buffer, sampleRate, opus, file).wasOk();
    }
    return false;
}

std::unique_ptr<juce::AudioFormatReader> reader (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

ScratchFolder::ScratchFolder()
    : folder (juce::File::createTempFile ("velmora-fixtures"))
{
    // `createTempFile` only picks an unused name; nothing exists on disk until this call.
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}
}
