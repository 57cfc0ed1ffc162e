#include "engine/track/TrackWriter.h"
#include "persistence/FileReplacement.h"
#include "support/AudioFixtures.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr double rate = 44100.0;

juce::AudioBuffer<float> quietRamp (int samples)
{
    juce::AudioBuffer<float> buffer (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.25f * std::sin (0.01f * (float) i) * (c == 0 ? 1.0f : -1.0f));
    return buffer;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// FNV-1a: enough to tell two files apart.
std::uint64_t fingerprint (const juce::MemoryBlock& bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < bytes.getSize(); ++i)
        hash = (hash ^ (std::uint8_t) bytes[i]) * 1099511628211ull;
    return hash;
}

// The file's samples as integers of its own bit depth.
std::vector<int> integerSamples (const juce::File& file, int bitDepth)
{
    const auto reader = AudioFixtures::reader (file);
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);

    const auto scale = std::pow (2.0, bitDepth - 1);
    std::vector<int> samples;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples.push_back ((int) std::lround (buffer.getSample (c, i) * scale));
    return samples;
}

juce::File written (const AudioFixtures::ScratchFolder& folder, const juce::String& name, const juce::AudioBuffer<float>& track,
                    ExportSettings settings)
{
    const auto file = folder.file (name);
    const auto result = writeProcessedTrack (track, rate, settings, file);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    return file;
}
}

TEST (TrackWriter, RepeatedSavesAreIdentical)
{
    AudioFixtures::ScratchFolder folder;
    const auto track = quietRamp (5000);
    for (const auto dither : { DitherType::rectangular, DitherType::triangular, DitherType::powR2 })
    {
        const ExportSettings settings { 16, TrackFormat::wav, dither };
        EXPECT_EQ (bytesOf (written (folder, "a.wav", track, settings)), bytesOf (written (folder, "b.wav", track, settings)));
    }
}

TEST (TrackWriter, RectangularDitherMovesEachSampleByAtMostOneStep)
{
    AudioFixtures::ScratchFolder folder;
    const auto track = quietRamp (5000);
    const auto plain = integerSamples (written (folder, "plain.wav", track, { 16, TrackFormat::wav, DitherType::none }), 16);
    const auto dithered = integerSamples (written (folder, "dither.wav", track, { 16, TrackFormat::wav, DitherType::rectangular }), 16);

    ASSERT_EQ (plain.size(), dithered.size());
    int changed = 0;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        ASSERT_LE (std::abs (plain[i] - dithered[i]), 1) << i;
        changed += plain[i] != dithered[i] ? 1 : 0;
    }
    EXPECT_GT (changed, (int) plain.size() / 10) << "the noise must actually reach the samples";
}

// Without dither each sample is rounded to the nearest step: no error on
// average, and 1/sqrt(12) of a step rms, at every integer depth.
TEST (TrackWriter, WithoutDitherSamplesRoundToTheNearestStep)
{
    AudioFixtures::ScratchFolder folder;
    // Quiet, so that a float holds each sample far finer than a 24-bit step.
    juce::AudioBuffer<float> track (1, 20000);
    juce::Random random (7);
    for (int i = 0; i < track.getNumSamples(); ++i)
        track.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) / 256.0f);

    for (const auto bits : { 16, 24 })
    {
        const auto file = written (folder, "plain.wav", track, { bits, TrackFormat::wav, DitherType::none });
        const auto reader = AudioFixtures::reader (file);
        juce::AudioBuffer<float> read (1, track.getNumSamples());
        reader->read (&read, 0, read.getNumSamples(), 0, true, true);

        const auto steps = std::pow (2.0, bits - 1);
        double sum = 0.0, squares = 0.0;
        for (int i = 0; i < track.getNumSamples(); ++i)
        {
            const auto error = ((double) read.getSample (0, i) - (double) track.getSample (0, i)) * steps;
            sum += error;
            squares += error * error;
        }
        EXPECT_NEAR (sum / track.getNumSamples(), 0.0, 0.02) << bits << " bits";
        EXPECT_NEAR (std::sqrt (squares / track.getNumSamples()), 1.0 / std::sqrt (12.0), 0.02) << bits << " bits";
    }
}

// WAV at every depth is integer PCM; above 16 bits its header is the
// extensible form with the PCM sub-format, which every reader accepts.
TEST (TrackWriter, WavFilesAreIntegerPcmWithTheHeaderTheirDepthAsksFor)
{
    AudioFixtures::ScratchFolder folder;
    const auto track = quietRamp (3001);
    const struct
    {
        int bits;
        int formatTag, formatBytes;
    } cases[] = { { 16, 1, 16 }, { 24, 0xfffe, 40 }, { 32, 0xfffe, 40 } };

    for (const auto& c : cases)
    {
        const auto file = written (folder, "pcm.wav", track, { c.bits, TrackFormat::wav, DitherType::none });
        const auto bytes = bytesOf (file);
        const auto* data = static_cast<const char*> (bytes.getData());
        const auto fmt = (int) (std::search (data, data + bytes.getSize(), "fmt ", "fmt " + 4) - data);
        ASSERT_LT (fmt, 100) << c.bits;
        const auto word = [&] (int at) { return (int) juce::ByteOrder::littleEndianShort (data + at); };
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + fmt + 4), (juce::uint32) c.formatBytes) << c.bits;
        EXPECT_EQ (word (fmt + 8), c.formatTag) << c.bits;
        EXPECT_EQ (word (fmt + 22), c.bits) << c.bits;
        if (c.formatBytes == 40)
        {
            EXPECT_EQ (word (fmt + 26), c.bits) << "valid bits";
            EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + fmt + 28), 3u) << "front left and right";
            EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + fmt + 32), 1u) << "the PCM sub-format";
        }
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 4), (juce::uint32) bytes.getSize() - 8) << "the RIFF size";

        const auto reader = AudioFixtures::reader (file);
        ASSERT_NE (reader, nullptr) << c.bits;
        EXPECT_FALSE (reader->usesFloatingPointData) << c.bits;
        EXPECT_EQ (reader->lengthInSamples, 3001) << c.bits;
        juce::AudioBuffer<float> read (2, 3001);
        reader->read (&read, 0, 3001, 0, true, true);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 3001; i += 97)
                ASSERT_NEAR (read.getSample (channel, i), track.getSample (channel, i), std::ldexp (1.0, 1 - c.bits)) << c.bits;
    }
}

TEST (TrackWriter, ThirtyTwoBitFilesAreNeverDithered)
{
    AudioFixtures::ScratchFolder folder;
    const auto track = quietRamp (3000);
    const auto plain = written (folder, "plain.wav", track, { 32, TrackFormat::wav, DitherType::none });
    const auto triangular = written (folder, "triangular.wav", track, { 32, TrackFormat::wav, DitherType::triangular });
    EXPECT_EQ (bytesOf (plain), bytesOf (triangular));
}

TEST (Dither, TriangularWalkStaysWithinOneStep)
{
    juce::AudioBuffer<float> silence (2, 20000);
    silence.clear();
    TrackDither (DitherType::triangular, 16, rate, 2, silence.getNumSamples()).apply (silence);

    const auto step = 1.0f / 32768.0f;
    float previous = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < silence.getNumSamples(); ++i)
        {
            const auto h = silence.getSample (c, i);
            ASSERT_LE (std::abs (h), step);
            if (c > 0 || i > 0)
            {
                ASSERT_LE (std::abs (h - previous), step * 1.0001f);
            }
            previous = h;
        }
}

TEST (Dither, PowR2NoiseHasNoDc)
{
    juce::AudioBuffer<float> silence (1, 200000);
    silence.clear();
    TrackDither (DitherType::powR2, 16, rate, 1, silence.getNumSamples()).apply (silence);

    double sum = 0.0;
    for (int i = 0; i < silence.getNumSamples(); ++i)
        sum += silence.getSample (0, i);
    const auto mean = sum / silence.getNumSamples();
    EXPECT_GT (silence.getRMSLevel (0, 0, silence.getNumSamples()), 1.0e-7f);
    EXPECT_LT (std::abs (mean), 1.0e-8);
}

TEST (TrackWriter, WritesTheChosenFormatDepthAndRate)
{
    AudioFixtures::ScratchFolder folder;
    const auto file = written (folder, "song.velmora.aiff", quietRamp (4410), { 24, TrackFormat::aiff, DitherType::none });

    const auto reader = AudioFixtures::reader (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "AIFF file");
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, rate);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 4410);
}

TEST (TrackWriter, OverwritingALongerFileLeavesOnlyTheNewAudio)
{
    AudioFixtures::ScratchFolder folder;
    const auto file = written (folder, "out.wav", quietRamp (50000), { 16, TrackFormat::wav, DitherType::none });
    written (folder, "out.wav", quietRamp (1000), { 16, TrackFormat::wav, DitherType::none });
    EXPECT_EQ (integerSamples (file, 16).size(), 2000u);
}

TEST (TrackWriter, RefusalsWriteNothingAndKeepTheOldFile)
{
    AudioFixtures::ScratchFolder folder;
    const auto existing = folder.file ("keep.aiff");
    ASSERT_TRUE (existing.replaceWithText ("an earlier export"));

    const struct
    {
        ExportSettings settings;
        juce::File target;
    } refusals[] = {
        { { 32, TrackFormat::aiff, DitherType::none }, existing },
        { { 24, TrackFormat::wav, DitherType::none }, folder.file ("missing/folder/out.wav") },
        { { 24, TrackFormat::wav, DitherType::none }, folder.file ("") },
    };

    for (const auto& refusal : refusals)
    {
        const auto result = writeProcessedTrack (quietRamp (100), rate, refusal.settings, refusal.target);
        EXPECT_TRUE (result.failed()) << refusal.target.getFullPathName();
        EXPECT_FALSE (result.getErrorMessage().isEmpty());
    }
    EXPECT_EQ (existing.loadFileAsString(), "an earlier export");
    EXPECT_EQ (folder.file ("").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (TrackWriter, OnlyRegularFilesAreReplacedAndTheyKeepTheirPermissions)
{
    AudioFixtures::ScratchFolder folder;
    const auto pipe = folder.file ("pipe.wav");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto refused = writeProcessedTrack (quietRamp (100), rate, { 16, TrackFormat::wav, DitherType::none }, pipe);
    EXPECT_EQ (refused.getErrorMessage(), "it is not a regular file (a device or a pipe, say)");
    EXPECT_FALSE (isRegularFile (pipe)) << "the pipe is still a pipe";

    const auto kept = written (folder, "kept.wav", quietRamp (100), { 16, TrackFormat::wav, DitherType::none });
    chmod (kept.getFullPathName().toRawUTF8(), 0640);
    written (folder, "kept.wav", quietRamp (200), { 16, TrackFormat::wav, DitherType::none });
    struct stat status {};
    ASSERT_EQ (stat (kept.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_EQ (status.st_mode & 0777, 0640u);

    if (getuid() != 0) // root may write anything, as cp does
    {
        chmod (kept.getFullPathName().toRawUTF8(), 0444);
        EXPECT_EQ (writeProcessedTrack (quietRamp (100), rate, { 16, TrackFormat::wav, DitherType::none }, kept).getErrorMessage(),
                   "it is read-only");
    }
}

// Exports are the same bytes whatever the writer does inside: these
// fingerprints were taken once samples were rounded to nearest and WAV
// files held integer PCM at every depth.
TEST (TrackWriter, ExportsKeepTheirExactBytes)
{
    AudioFixtures::ScratchFolder folder;
    const auto track = quietRamp (150001);
    const struct
    {
        ExportSettings settings;
        std::uint64_t fingerprint;
    } cases[] = {
        { { 16, TrackFormat::wav, DitherType::none }, 8179518587119353949ull },
        { { 16, TrackFormat::wav, DitherType::rectangular }, 9560400171630240744ull },
        { { 16, TrackFormat::aiff, DitherType::triangular }, 8415479770466265324ull },
        { { 24, TrackFormat::wav, DitherType::powR2 }, 1411282202997142251ull },
        { { 24, TrackFormat::aiff, DitherType::triangular }, 10338240815614640456ull },
        { { 32, TrackFormat::wav, DitherType::triangular }, 3921904843592970602ull },
    };
    for (const auto& c : cases)
    {
        const auto file = written (folder, "stable", track, c.settings);
        EXPECT_EQ (fingerprint (bytesOf (file)), c.fingerprint) << c.settings.bitDepth << " bits, dither " << (int) c.settings.dither;
    }
}

TEST (TrackWriter, FailuresAndInterruptionsKeepTheOldFileLeaveNothingElseAndSayWhy)
{
    AudioFixtures::ScratchFolder folder;
    const auto target = folder.file ("song.wav");
    const auto longest = folder.file (juce::String::repeatedString ("n", 251) + ".wav"); // 255 bytes, the most a name may have
    const auto tooLong = folder.file (juce::String::repeatedString ("n", 252) + ".wav");
    const auto track = quietRamp (200000);
    const ExportSettings settings { 24, TrackFormat::wav, DitherType::triangular };

    const auto written = [&] (const juce::File& file, const std::atomic<bool>* interrupted = nullptr)
    {
        return writeProcessedTrack (track, rate, settings, file, interrupted);
    };

    ASSERT_TRUE (target.replaceWithText ("the earlier export"));
    {
        FileSizeLimit fullDisk (100000);
        EXPECT_EQ (written (target).getErrorMessage(), "the file would be larger than the system allows");
    }
    const std::atomic<bool> interrupted { true };
    EXPECT_EQ (written (target, &interrupted).getErrorMessage(), "interrupted");
    EXPECT_EQ (written (tooLong).getErrorMessage(), "the name is too long");
    EXPECT_EQ (target.loadFileAsString(), "the earlier export");
    EXPECT_EQ (folder.file ("").getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary file is left behind";

    EXPECT_TRUE (written (longest).wasOk()) << "the temporary name beside it is short";
    EXPECT_EQ (AudioFixtures::reader (longest)->lengthInSamples, 200000);
}
