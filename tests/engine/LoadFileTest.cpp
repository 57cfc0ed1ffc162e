/*
 * Loads audio files into a ProcessorTypeI and checks what comes out: the status, the track's names
 * and samples, the measured peak, and the exact wording of warnings and failures. The inputs are
 * generated in a scratch folder, some by patching headers or cutting real files, so the expected
 * numbers follow from how the file was built. Most tests go through loadInto and read the
 * processor's fields straight afterwards; a few call decodeTrack or streamTrack directly to
 * control the stop flag or the file during decoding. The later tests also run process() with the
 * source kept in its file, where the job decodes the file again and has to agree with the earlier
 * load.
 */
#include "engine/processor/ProcessorTypeI.h"
#include "engine/track/TrackDecoding.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads the status at the moment of each notification, so `seen` is the order in which states were
// announced. It holds a plain reference, so the processor has to outlive it, and the vector has no
// lock, so the callbacks must not overlap with the test reading it.
struct StatusRecorder : ProcessorListener
{
    explicit StatusRecorder (IProcessor& p) : processor (p) {}
    void processorStateChanged() override { seen.push_back (processor.status.load()); }

    IProcessor& processor;
    std::vector<int> seen;
};

// The file has to be set before loadFile(), which takes no argument. The result of loadFile() is
// dropped here; callers judge the load by `status` and `loadFailureReason` instead.
void loadInto (ProcessorTypeI& processor, const juce::File& file)
{
    processor.setSourceFile (std::make_shared<juce::File> (file));
    processor.loadFile();
}

struct FormatCase
{
    // GoogleTest finds this friend by argument lookup and prints the file name when a case fails,
    // instead of the struct's raw bytes.
    friend void PrintTo (const FormatCase& testCase, std::ostream* os) { *os << testCase.fileName; }

    const char* fileName;
    int channels;
    double sampleRate;
    float tolerance; // lossy formats only approximate the samples
};

class LoadEachFormat : public ::testing::TestWithParam<FormatCase> {};
}

TEST_P (LoadEachFormat, DecodesTheTrackAndItsNames)
{
    const auto& format = GetParam();
    AudioFixtures::ScratchFolder folder;
    const auto file = folder.file (format.fileName);
    // The length is fixed in frames, not in time: 22050 frames last 0.5 s at 44.1 kHz but about
    // 0.23 s at 96 kHz.
    const auto written = AudioFixtures::tone (format.channels, 22050, format.sampleRate);
    ASSERT_TRUE (AudioFixtures::write (file, written, format.sampleRate));

    ProcessorTypeI processor;
    StatusRecorder recorder (processor);
    // Attached before the load starts, since a later listener would miss the Loading notification.
    processor.setListener (&recorder);
    loadInto (processor, file);

    // Compares the whole sequence, so a repeated or an additional notification fails as well as a
    // missing one.
    EXPECT_EQ (recorder.seen, (std::vector<int> { Loading, Loaded }));
    EXPECT_EQ (processor.status.load(), Loaded);
    EXPECT_TRUE (processor.loadFailureReason.isEmpty());
    EXPECT_EQ (processor.sourceChannels, format.channels);
    EXPECT_EQ (processor.sourceSampleRate, format.sampleRate);
    EXPECT_EQ (processor.fileName, juce::String (format.fileName));
    // The folder is stored with a trailing slash, which getFullPathName() does not give.
    EXPECT_EQ (processor.fileFolder, file.getParentDirectory().getFullPathName() + "/");

    // The checks on channels and length below are ASSERTs because the sample comparison after them
    // indexes the buffer and would run past its end if they did not hold.
    const auto loaded = processor.getSourceBuffer();
    ASSERT_EQ (loaded->getNumChannels(), format.channels);
    EXPECT_EQ (processor.sourceLength, loaded->getNumSamples());
    // At least as long, not equal: an encoder may pad the track. The loop below reads up to the
    // written length, so a shorter buffer must stop the test here.
    ASSERT_GE (loaded->getNumSamples(), written.getNumSamples());

    // Lossy decoders add a start delay; compare levels there, samples elsewhere.
    if (format.tolerance > 0.01f)
        EXPECT_NEAR (loaded->getMagnitude (0, 0, loaded->getNumSamples()), 0.5f, format.tolerance);
    else
        for (int i = 0; i < written.getNumSamples(); i += 97)
            EXPECT_NEAR (loaded->getSample (0, i), written.getSample (0, i), format.tolerance);

    // The 16-bit 0.5 sine peaks at 0.5: the robust peak sits just below it.
    EXPECT_NEAR (processor.robustPeak, 0.5f, format.tolerance + 0.01f);
    // The gain brings the robust peak to 0.92: with a peak near 0.5 it is about 0.92 / 0.5 = 1.84.
    // It is computed from the measured peak here, so codec error does not count twice.
    EXPECT_FLOAT_EQ (processor.normalisationGain, 0.92f / processor.robustPeak);
}

// The last argument names each case after its extension without the dot, as in `wav` for
// stereo.wav. GoogleTest needs these names to be unique, so a second case with the same extension
// needs another naming scheme.
INSTANTIATE_TEST_SUITE_P (Formats, LoadEachFormat,
                          ::testing::Values (FormatCase { "stereo.wav", 2, 44100.0, 1.0e-4f },
                                             FormatCase { "mono.aiff", 1, 48000.0, 1.0e-4f },
                                             FormatCase { "stereo.flac", 2, 96000.0, 1.0e-4f },
                                             FormatCase { "stereo.mp3", 2, 44100.0, 0.05f },
                                             FormatCase { "mono.opus", 1, 48000.0, 0.05f }),
                          [] (const auto& testCase) { return juce::File (testCase.param.fileName).getFileExtension().substring (1).toStdString(); });

TEST (LoadFile, UndecodableFileKeepsThePreviousTrackAndItsNames)
{
    AudioFixtures::ScratchFolder folder;
    const auto good = folder.file ("good.wav");
    ASSERT_TRUE (AudioFixtures::write (good, AudioFixtures::tone (2, 1000, 44100.0), 44100.0));
    const auto bad = folder.file ("broken.wav");
    // The name says WAV but the content is plain text, so the refusal has to come from reading the
    // bytes.
    ASSERT_TRUE (bad.replaceWithText ("this is not audio"));

    ProcessorTypeI processor;
    loadInto (processor, good);
    // Holding the pointer lets the check below compare identity: a fresh buffer with equal samples
    // would fail too.
    const auto track = processor.getSourceBuffer();
    const auto peak = processor.robustPeak.load();

    // Attached only after the good load, so the list holds nothing but the states of the failing
    // one.
    StatusRecorder recorder (processor);
    processor.setListener (&recorder);
    loadInto (processor, bad);

    // The failed load ends in Loaded, not Idle, because the earlier track is still there to work
    // with. Only the failure reason tells the two outcomes apart.
    EXPECT_EQ (recorder.seen, (std::vector<int> { Loading, Loaded }));
    EXPECT_EQ (processor.getSourceBuffer(), track);
    EXPECT_EQ (processor.fileName, "good.wav");
    EXPECT_EQ (processor.robustPeak, peak);
    EXPECT_EQ (processor.loadFailureReason, "not a recognisable audio file; the readable ones are WAV, AIFF, MP3, FLAC and Opus");
}

TEST (LoadFile, FailureWithNothingLoadedEndsIdle)
{
    ProcessorTypeI processor;
    // An absolute path that does not exist: the failure comes before there is any content to look
    // at.
    loadInto (processor, juce::File ("/nonexistent/track.flac"));

    EXPECT_EQ (processor.status.load(), Idle);
    EXPECT_TRUE (processor.fileName.isEmpty());
    EXPECT_FALSE (processor.loadFailureReason.isEmpty());
    // With no track the processor still hands out a buffer, with zero samples, so this line can
    // dereference it without a null check.
    EXPECT_EQ (processor.getSourceBuffer()->getNumSamples(), 0);
}

TEST (LoadFile, RefusedWhileAJobRuns)
{
    AudioFixtures::ScratchFolder folder;
    const auto file = folder.file ("new.wav");
    ASSERT_TRUE (AudioFixtures::write (file, AudioFixtures::tone (2, 1000, 44100.0), 44100.0));

    ProcessorTypeI processor;
    const auto track = processor.getSourceBuffer();
    // Sets the state by hand to stand for a running job. No job is started, so nothing can change
    // the status between here and the checks.
    processor.status = Processing;
    processor.setSourceFile (std::make_shared<juce::File> (file));

    EXPECT_FALSE (processor.loadFile());
    EXPECT_EQ (processor.status.load(), Processing);
    EXPECT_EQ (processor.getSourceBuffer(), track);
    // Choosing the file is not refused, but its name must not show until a load has gone through.
    EXPECT_TRUE (processor.fileName.isEmpty());
}

namespace
{
// A real one-second FLAC (a tone, or silence) whose header then claims `totalSamples`.
juce::MemoryBlock flacDeclaring (juce::int64 totalSamples, int channels = 8, float level = 0.5f)
{
    juce::MemoryBlock bytes;
    {
        // The writer owns the memory stream, and both end with this inner scope. That finishes the
        // encoding and settles the size of `bytes`; patching before then could be overwritten by
        // the encoder's own header.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::FlacAudioFormat().createWriterFor (
            new juce::MemoryOutputStream (bytes, false), 44100.0, (unsigned int) channels, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (AudioFixtures::tone (channels, 44100, 44100.0, level), 0, 44100);
    }
    // The stream info's last 36 bits of its 64 at byte 18 count the samples.
    auto* field = static_cast<juce::uint8*> (bytes.getData()) + 18;

    // Byte 18 comes after the 4-byte marker, the 4-byte block header and 10 bytes of block and
    // frame sizes. FLAC stores these 64 bits big-endian, so they are read that way whatever the
    // machine's order.
    auto packed = juce::ByteOrder::bigEndianInt64 (field);
    // The mask clears the low 36 bits and keeps the upper 28, which hold rate, channels and sample
    // depth. `totalSamples` must lie between 0 and 2^36 - 1, or it would spill into those fields.
    packed = (packed & ~((juce::uint64 (1) << 36) - 1)) | (juce::uint64) totalSamples;
    // Writes the value back with the highest byte first: i = 0 shifts by 56, i = 7 by 0.
    for (int i = 0; i < 8; ++i)
        field[i] = (juce::uint8) (packed >> (56 - 8 * i));
    return bytes;
}

// A real one-second FLAC at 44.1 kHz whose header then claims `rate`; its
// frames keep saying 44.1 kHz.
juce::MemoryBlock flacWithHeaderRate (juce::uint32 rate)
{
    // 44100 is the real length, so the rate patched below is the only thing in the header that
    // disagrees with the audio.
    auto bytes = flacDeclaring (44100, 2);
    // The stream info's first 20 bits of its 64 at byte 18 hold the rate.
    auto* field = static_cast<juce::uint8*> (bytes.getData()) + 18;
    // Spreads 20 bits over two and a half bytes: 96000 is 0x17700, which gives 0x17, 0x70 and a
    // high nibble of 0. A rate of 2^20 or more would lose its top bits.
    field[0] = (juce::uint8) (rate >> 12);
    field[1] = (juce::uint8) (rate >> 4);
    // The low nibble belongs to the channel count and sample depth and has to survive, or the
    // header would describe another stream.
    field[2] = (juce::uint8) ((field[2] & 0x0F) | ((rate & 0x0F) << 4));
    return bytes;
}

// `bytes` as the file `name` in `folder`; no file when it cannot be written.
juce::File writeBytes (const AudioFixtures::ScratchFolder& folder, const char* name, const juce::MemoryBlock& bytes)
{
    const auto file = folder.file (name);
    return file.replaceWithData (bytes.getData(), bytes.getSize()) ? file : juce::File();
}

juce::MemoryBlock floats (const std::vector<float>& samples)
{
    // Copies the floats in the machine's own byte order, which is what a WAV file needs on a
    // little-endian machine.
    return { samples.data(), samples.size() * sizeof (float) };
}
}

TEST (LoadFile, AHeaderClaimingMoreThanTheFileHoldsLoadsWhatItHolds)
{
    AudioFixtures::ScratchFolder folder;
    // 2000 mono floats are 8000 bytes of real data. 0.25 has an exact float form, so the samples
    // can be compared for equality.
    const std::vector<float> samples (2000, 0.25f);
    // Two ways for a header to overstate: a placeholder size near the 32-bit limit, and a
    // plausible 12000 bytes, which would be 3000 frames where 2000 exist. The warning texts
    // differ, since only the second gives a usable length to measure the gap from.
    const struct
    {
        const char* name;
        juce::uint32 declaredBytes;
        const char* warning;
    } cases[] = {
        { "streamed.wav", 0xFFFFFFF0u, "header declares" }, // as written to a pipe
        { "cut.wav", 8000u + 4000u, "0.02 s before" },      // 1000 frames missing
    };
    for (const auto& c : cases)
    {
        const auto file = folder.file (c.name);
        ASSERT_TRUE (file.replaceWithData (AudioFixtures::wavBytes (3, 32, 1, floats (samples), c.declaredBytes).getData(),
                                           AudioFixtures::wavBytes (3, 32, 1, floats (samples), c.declaredBytes).getSize()));
        ProcessorTypeI processor;
        loadInto (processor, file);

        ASSERT_EQ (processor.status.load(), Loaded) << c.name << ": " << processor.loadFailureReason;
        EXPECT_EQ (processor.sourceLength, 2000) << c.name << ": the header's bytes are no samples";
        // Frame 1999 is the last real one, so this catches a load that has the right length but
        // ends in padding.
        EXPECT_EQ (processor.getSourceBuffer()->getSample (0, 1999), 0.25f);
        // Exactly one warning, and checked with ASSERT because the next line indexes the list.
        ASSERT_EQ (processor.loadWarnings.size(), 1) << c.name;
        EXPECT_TRUE (processor.loadWarnings[0].contains (c.warning)) << processor.loadWarnings[0];
    }
}

// Found by fuzzing: a 7 kB FLAC claiming 120 million frames took 3.7 GB.
TEST (LoadFile, ACompressedFileLoadsNoMoreThanItsBytesCanHold)
{
    AudioFixtures::ScratchFolder folder;
    // One channel of silence compresses to very few bytes, which makes the gap to the 2147483647
    // declared samples as wide as possible.
    const auto bytes = flacDeclaring (std::numeric_limits<int>::max(), 1, 0.0f);
    const auto file = folder.file ("silence.flac");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    ProcessorTypeI processor;
    loadInto (processor, file);
    ASSERT_EQ (processor.status.load(), Loaded) << processor.loadFailureReason;
    // The bound counts the file as frames of 9 bytes with up to 65535 samples each, the largest
    // block FLAC allows. The division comes first and drops the remainder: 7000 bytes give 777
    // frames, so at most 50920695 samples.
    EXPECT_LE (processor.getSourceBuffer()->getNumSamples(), (juce::int64) bytes.getSize() / 9 * 65535);
    EXPECT_TRUE (processor.loadWarnings.joinIntoString ("|").contains ("before the length its header declares"));
}

TEST (LoadFile, WarnsOfDroppedChannelsAndOfNearSilence)
{
    AudioFixtures::ScratchFolder folder;
    // `warning` is matched against the start of the warnings joined with "|", so it fixes their
    // order as well as their wording. Null means that no warning may appear. For the whisper case,
    // 20 * log10(0.0005) is -66.0 dBFS.
    const struct
    {
        const char* name;
        int channels;
        float level;
        const char* warning;
    } cases[] = {
        { "surround.wav", 6, 0.5f, "it has 6 channels; channels 1 and 2 are used" },
        { "whisper.wav", 2, 0.0005f, "it is nearly silent (peak -66.0 dBFS)|processing raises it by " },
        { "ordinary.wav", 2, 0.5f, nullptr },
        { "mislabelled.mp3", 2, 0.5f, "its name says .mp3 but it is a WAV file; it was read as one" },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.file (c.name);
        // Every sample has the same value, so the peak equals `level` exactly whichever channels
        // are used.
        std::vector<float> samples ((size_t) (1000 * c.channels), c.level);
        const auto bytes = AudioFixtures::wavBytes (3, 32, c.channels, floats (samples), (juce::uint32) (samples.size() * sizeof (float)));
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        // Runs both ways of holding the source, since the warnings must not depend on whether the
        // samples stay in memory.
        for (const auto keptInFile : { false, true })
        {
            ProcessorTypeI processor;
            processor.keepSourceInFile = keptInFile;
            loadInto (processor, file);
            ASSERT_EQ (processor.status.load(), Loaded) << c.name;
            auto warnings = processor.loadWarnings;
            // Load warnings come first and mastering warnings after them; the prefix check relies
            // on that order.
            warnings.addArray (processor.masteringWarnings);
            const auto said = warnings.joinIntoString ("|");
            if (c.warning == nullptr)
                EXPECT_TRUE (said.isEmpty()) << c.name << ": " << said;
            else
                EXPECT_TRUE (said.startsWith (c.warning)) << c.name << (keptInFile ? " (kept in its file)" : "") << ": " << said;
        }
    }
}

TEST (LoadFile, SamplesThatAreNotNumbersLoadAsSilenceWithAWarning)
{
    AudioFixtures::ScratchFolder folder;
    // The three bad values are set among constant 0.5 samples, so an exact count of 3 and an
    // untouched neighbour can both be checked.
    std::vector<float> samples (1000, 0.5f);
    samples[10] = std::numeric_limits<float>::quiet_NaN();
    samples[20] = std::numeric_limits<float>::infinity();
    samples[30] = -std::numeric_limits<float>::infinity();
    const auto bytes = AudioFixtures::wavBytes (3, 32, 1, floats (samples), (juce::uint32) (samples.size() * sizeof (float)));
    const auto file = folder.file ("nan.wav");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    ProcessorTypeI processor;
    loadInto (processor, file);
    ASSERT_EQ (processor.status.load(), Loaded);
    const auto track = processor.getSourceBuffer();
    EXPECT_EQ (track->getSample (0, 10), 0.0f);
    EXPECT_EQ (track->getSample (0, 30), 0.0f);
    EXPECT_EQ (track->getSample (0, 999), 0.5f) << "the rest of the track is kept";
    // A NaN or infinity that reached the peak measurement would carry over into the gain and from
    // there into the whole master.
    EXPECT_TRUE (std::isfinite (processor.normalisationGain.load()));
    EXPECT_EQ (processor.loadWarnings, juce::StringArray ("3 samples were not numbers (NaN or infinite) and were loaded as silence"));
}

TEST (LoadFile, RefusesWhatItCannotLoadWholeAndSaysWhy)
{
    AudioFixtures::ScratchFolder folder;
    const auto locked = writeBytes (folder, "locked.wav", AudioFixtures::wavBytes (3, 32, 1, floats (std::vector<float> (100, 0.1f)), 400));
    // Removing write permission alone would still let the file be read; the chmod to 0 below takes
    // the read permission away too.
    locked.setReadOnly (true);
    chmod (locked.getFullPathName().toRawUTF8(), 0);
    const auto folderNamedLikeATrack = folder.file ("album.wav");
    folderNamedLikeATrack.createDirectory();
    const auto pipe = folder.file ("pipe.wav");
    // Opening a pipe for reading normally blocks until something writes to it. Nothing does here,
    // so the load has to look at the file type before it opens the path, or the test would hang.
    mkfifo (pipe.getFullPathName().toRawUTF8(), 0600);

    const auto tail = "; the readable ones are WAV, AIFF, MP3, FLAC and Opus";
    // The reasons are compared in full, so a change of wording has to be made here too. Byte
    // strings holding zeros are given an explicit length, and the M4A literal is split so that the
    // `f` of `ftyp` is not read as part of the hex escape. For endless.flac, 2147483647 samples /
    // 44100 Hz is 48696 s, or 13.5 hours.
    const std::pair<juce::File, juce::String> cases[] = {
        { writeBytes (folder, "empty.wav", AudioFixtures::wavBytes (1, 16, 2, {}, 0)), "it holds no audio" },
        { writeBytes (folder, "alaw.wav", AudioFixtures::wavBytes (6, 8, 1, juce::MemoryBlock (300, true), 300)), "unsupported format (A-law WAV)" + juce::String (tail) },
        { writeBytes (folder, "song.ogg", juce::MemoryBlock ("OggS\0\2\0\0\0\0\0\0\0\0", 14)), "unsupported format (Ogg)" + juce::String (tail) },
        { writeBytes (folder, "song.m4a", juce::MemoryBlock ("\0\0\0\x18" "ftypM4A \0\0\0\0", 16)), "unsupported format (MP4/M4A)" + juce::String (tail) },
        { writeBytes (folder, "notes.wav", juce::MemoryBlock ("this is not audio", 17)), "not a recognisable audio file" + juce::String (tail) },
        { writeBytes (folder, "cut.flac", juce::MemoryBlock ("fLaC\0\0", 6)), "a damaged FLAC file" },
        // 69 GB of samples: more than half the memory of any machine this runs on.
        { writeBytes (folder, "endless.flac", flacDeclaring (std::numeric_limits<int>::max())), "there is not enough memory to load it (it declares 13.5 hours)" },
        { writeBytes (folder, "twelve.wav", AudioFixtures::wavBytes (1, 12, 1, juce::MemoryBlock (300, true), 300)), "its 12-bit samples are not supported (8, 16, 24 or 32 bits are)" },
        { folderNamedLikeATrack, "it is a folder" },
        { pipe, "it is not a regular file (a device or a pipe, say)" },
        { locked, getuid() == 0 ? "" : "permission denied" }, // root reads anything
    };
    for (const auto& [file, reason] : cases)
    {
        // An empty reason marks a case that cannot be tested under this user: for root the locked
        // file opens normally.
        if (reason.isEmpty())
            continue;
        // A new processor for each case, so there is no earlier track to fall back on and the
        // failure ends in Idle.
        ProcessorTypeI processor;
        loadInto (processor, file);
        EXPECT_EQ (processor.status.load(), Idle) << file.getFileName();
        EXPECT_EQ (processor.loadFailureReason, reason) << file.getFileName();
    }
}

namespace
{
// `wav` through lame with `options`: VBR without a Xing header, MPEG-2 rates…
juce::File encodedMp3 (const juce::File& wav, const juce::String& name, const juce::StringArray& options)
{
    // The result lands beside `wav`, so it goes away with the same scratch folder.
    const auto mp3 = wav.getSiblingFile (name);
    juce::StringArray command { "lame", "--quiet" };
    command.addArray (options);
    command.add (wav.getFullPathName());
    command.add (mp3.getFullPathName());
    juce::ChildProcess lame;
    // Needs the `lame` program to be installed. If it does not start, takes over 30 s or reports
    // an error, the result is an empty File, which callers notice as a file that does not exist.
    return lame.start (command) && lame.waitForProcessToFinish (30000) && lame.getExitCode() == 0 ? mp3 : juce::File();
}

// An ID3v2 tag of `size` bytes of padding.
juce::MemoryBlock id3Tag (int size)
{
    // ID3v2 writes the size in four bytes of 7 bits each, leaving the top bit clear: 5000 is 39 *
    // 128 + 8, so the bytes are 0, 0, 39, 8. The size does not count these 10 header bytes.
    const juce::uint8 header[] = { 'I', 'D', '3', 3, 0, 0, (juce::uint8) ((size >> 21) & 0x7f), (juce::uint8) ((size >> 14) & 0x7f),
                                   (juce::uint8) ((size >> 7) & 0x7f), (juce::uint8) (size & 0x7f) };
    juce::MemoryBlock tag (header, sizeof (header));
    tag.append (juce::MemoryBlock ((size_t) size, true).getData(), (size_t) size);
    return tag;
}

juce::MemoryBlock flacOf (int frames)
{
    juce::MemoryBlock bytes;
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::FlacAudioFormat().createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (AudioFixtures::tone (2, frames, 44100.0), 0, frames);
    // The encoder writes its last frames and completes the header when it is destroyed. Left to
    // the end of the function, that could happen after the return value was taken from `bytes`.
    writer.reset();
    return bytes;
}
}

// The stream decides a track's length, not its header or an estimate.
TEST (LoadFile, EveryStreamLoadsToItsRealEnd)
{
    AudioFixtures::ScratchFolder folder;
    const auto wav = folder.file ("source.wav");
    ASSERT_TRUE (AudioFixtures::write (wav, AudioFixtures::tone (2, 3 * 44100, 44100.0), 44100.0));

    // Two tags in a row before the MP3 data: a reader that skips only the first meets the second
    // where it expects audio.
    auto twoTags = id3Tag (300);
    // The 10 added to 5000 is the tag's own header, which id3Tag() puts in front of the padding.
    twoTags.append (id3Tag (5000).getData(), 5000 + 10);
    juce::MemoryBlock cbr;
    encodedMp3 (wav, "cbr.mp3", { "-b", "128" }).loadFileAsData (cbr);
    twoTags.append (cbr.getData(), cbr.getSize());
    const auto flac = flacOf (3 * 44100);

    // The expected seconds are those of the stream. The cut FLAC keeps 4/10 of its bytes, and as a
    // steady tone compresses evenly that is about 0.4 * 3 = 1.2 s. The understated one holds 44100
    // frames but declares 22050, hence 0.50 s more.
    const struct
    {
        juce::File file;
        double rate;
        double seconds; // within 0.1 s: MP3 encoders pad
        const char* warning;
    } cases[] = {
        { encodedMp3 (wav, "vbr-no-xing.mp3", { "-V", "0", "-t" }), 44100.0, 3.0, nullptr },
        { encodedMp3 (wav, "vbr9-no-xing.mp3", { "-V", "9", "-t" }), 22050.0, 3.0, nullptr }, // lame lowers the rate at -V 9
        { encodedMp3 (wav, "mpeg2.mp3", { "--resample", "16" }), 16000.0, 3.0, nullptr },
        { encodedMp3 (wav, "mpeg25.mp3", { "--resample", "8" }), 8000.0, 3.0, nullptr },
        { writeBytes (folder, "two-tags.mp3", twoTags), 44100.0, 3.0, nullptr },
        { writeBytes (folder, "cut.flac", juce::MemoryBlock (flac.getData(), flac.getSize() * 4 / 10)), 44100.0, 1.2, "before the length its header declares" },
        { writeBytes (folder, "understated.flac", flacDeclaring (22050, 2)), 44100.0, 1.0, "0.50 s more than the length its header declares" },
    };
    for (const auto& c : cases)
    {
        // Also catches an MP3 that could not be encoded or a file that could not be written,
        // before the load reports something less clear.
        ASSERT_TRUE (c.file.existsAsFile());
        ProcessorTypeI processor;
        loadInto (processor, c.file);
        ASSERT_TRUE (processor.loadFailureReason.isEmpty()) << c.file.getFileName() << ": " << processor.loadFailureReason;
        EXPECT_EQ (processor.sourceSampleRate, c.rate) << c.file.getFileName();
        EXPECT_NEAR (processor.sourceLength / c.rate, c.seconds, 0.1) << c.file.getFileName();
        const auto warnings = processor.loadWarnings.joinIntoString ("|");
        // One check for both directions: with an expected warning its text must be present,
        // without one the word "header" must be absent. Other warnings are allowed in either case.
        EXPECT_EQ (warnings.contains (c.warning != nullptr ? c.warning : "header"), c.warning != nullptr) << c.file.getFileName() << ": " << warnings;
    }
}

TEST (LoadFile, FilesAreToldApartByTheirContentNotTheirName)
{
    AudioFixtures::ScratchFolder folder;
    // 0.375 is exact both as a double and as a float, so narrowing the samples on load loses
    // nothing and equality can be tested.
    const std::vector<double> doubles (1000, 0.375);
    juce::MemoryOutputStream aifc;
    aifc.write ("FORM", 4);
    // The size of what follows: 4 for the AIFC type, 8 + 22 for the COMM chunk with its header, 8
    // for the SSND header, 8 for its offset and block size fields, and 100 bytes of sound.
    aifc.writeIntBigEndian (4 + 8 + 22 + 8 + 8 + 100);
    aifc.write ("AIFCCOMM", 8);
    // The COMM chunk's 22 bytes are 2 for channels, 4 for frames, 2 for sample depth, 10 for the
    // rate and 4 for the compression type.
    aifc.writeIntBigEndian (22);
    aifc.writeShortBigEndian (1);
    aifc.writeIntBigEndian (100);
    aifc.writeShortBigEndian (16);
    // The rate takes ten bytes, and the four letters after them name the compression. Those
    // letters are what the load has to notice, since the name and the rest of the header look like
    // a usable AIFF.
    aifc.write ("\x40\x0e\xac\x44\0\0\0\0\0\0alaw", 14);
    aifc.write ("SSND", 4);
    // 8 bytes of offset and block size, left at zero, and 100 of sound.
    aifc.writeIntBigEndian (108);
    aifc.writeRepeatedByte (0, 108);
    // Wave64 opens with a 16-byte identifier whose first letters are a lower-case `riff`, so it
    // must not be taken for an ordinary WAV.
    juce::MemoryBlock wave64 ("riff\x2e\x91\xcf\x11\xa5\xd6\x28\xdb\x04\xc1\0\0", 16);
    wave64.append (juce::MemoryBlock (200, true).getData(), 200);

    const auto tail = juce::String ("; the readable ones are WAV, AIFF, MP3, FLAC and Opus");
    const struct
    {
        juce::File file;
        juce::String failure; // empty: it loads
    } cases[] = {
        { writeBytes (folder, "alaw.mp3", AudioFixtures::wavBytes (6, 8, 1, juce::MemoryBlock (3000, true), 3000)), "unsupported format (A-law WAV)" + tail },
        { writeBytes (folder, "adpcm.wav", AudioFixtures::wavBytes (2, 4, 1, juce::MemoryBlock (3000, true), 3000)), "unsupported format (ADPCM WAV)" + tail },
        { writeBytes (folder, "alaw.aif", aifc.getMemoryBlock()), "unsupported format (A-law AIFC)" + tail },
        { writeBytes (folder, "wave64.wav", wave64), "unsupported format (Wave64)" + tail },
        { writeBytes (folder, "half-float.wav", AudioFixtures::wavBytes (3, 16, 1, juce::MemoryBlock (2000, true), 2000)), "a damaged WAV file: its header calls 16-bit samples floating point" },
        { writeBytes (folder, "double.wav", AudioFixtures::wavBytes (3, 64, 1, { doubles.data(), doubles.size() * sizeof (double) }, 8000)), {} },
    };
    for (const auto& c : cases)
    {
        ProcessorTypeI processor;
        loadInto (processor, c.file);
        EXPECT_EQ (processor.loadFailureReason, c.failure) << c.file.getFileName();
    }

    // The processors of the loop are gone, so the file that loads is loaded once more to look at
    // its samples.
    ProcessorTypeI processor;
    loadInto (processor, folder.file ("double.wav"));
    ASSERT_EQ (processor.sourceLength, 1000);
    EXPECT_EQ (processor.getSourceBuffer()->getSample (0, 999), 0.375f);
}

TEST (LoadFile, AStopEndsTheDecodingAndAnEarlierCancelDoesNot)
{
    AudioFixtures::ScratchFolder folder;
    const auto file = folder.file ("track.wav");
    ASSERT_TRUE (AudioFixtures::write (file, AudioFixtures::tone (2, 44100, 44100.0), 44100.0));

    // Set before decoding starts, so the outcome does not depend on timing: no buffer comes back,
    // and the failure is the fixed text for an interrupted load.
    const std::atomic<bool> stopped { true };
    const auto decoded = decodeTrack (file, stopped);
    EXPECT_EQ (decoded.buffer, nullptr);
    EXPECT_EQ (decoded.failure, interruptedLoad);

    ProcessorTypeI processor;
    // Cancelling with no job running must leave nothing behind that the next load would take for a
    // stop.
    processor.cancel(); // meant for a job that has ended
    loadInto (processor, file);
    EXPECT_TRUE (processor.loadFailureReason.isEmpty()) << processor.loadFailureReason;
    EXPECT_EQ (processor.sourceLength, 44100);
}

// The tool keeps the track in its file and decodes it again for each job:
// the master must be the one the held track gives, sample for sample.
TEST (LoadFile, ATrackKeptInItsFileMastersAsTheHeldTrackDoes)
{
    AudioFixtures::ScratchFolder folder;
    std::vector<float> withHoles (44100 * 2, 0.0f);
    for (size_t i = 0; i < withHoles.size(); ++i)
        withHoles[i] = 0.4f * std::sin (0.013f * (float) i);
    // The held track has this sample silenced once, at its load, while the kept one meets it again
    // when the job decodes the file. Both have to treat it alike for the masters to match.
    withHoles[500] = std::numeric_limits<float>::quiet_NaN();
    const auto holes = AudioFixtures::wavBytes (3, 32, 1, floats (withHoles), (juce::uint32) (withHoles.size() * sizeof (float)));
    ASSERT_TRUE (folder.file ("holes.wav").replaceWithData (holes.getData(), holes.getSize()));
    ASSERT_TRUE (AudioFixtures::write (folder.file ("stereo.wav"), AudioFixtures::tone (2, 3 * 44100, 44100.0), 44100.0));
    ASSERT_TRUE (AudioFixtures::write (folder.file ("mono48.flac"), AudioFixtures::tone (1, 2 * 48000, 48000.0), 48000.0));

    const struct
    {
        const char* name;
        double targetRate;
        std::optional<std::pair<double, double>> selection;
    } cases[] = {
        { "stereo.wav", 0.0, std::nullopt },
        { "stereo.wav", 96000.0, std::pair (0.25, 0.6) },
        { "mono48.flac", 44100.0, std::nullopt },
        { "holes.wav", 0.0, std::pair (0.1, 0.9) },
    };
    // Set once, outside the loop, so that the two masters of a pair are made with the same
    // parameters.
    writeMasteringParameters ({ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, -1.0f, 0.0f });
    for (const auto& c : cases)
    {
        // Index 0 is the master of the held track, index 1 that of the track kept in its file.
        std::array<IProcessor::BufferPtr, 2> masters;
        for (const auto keptInFile : { false, true })
        {
            ProcessorTypeI processor;
            processor.keepSourceInFile = keptInFile;
            loadInto (processor, folder.file (c.name));
            ASSERT_EQ (processor.status.load(), Loaded) << c.name;
            // A track kept in its file leaves the source buffer empty. This shows that the second
            // run really has to decode again and is not using samples from memory.
            EXPECT_EQ (processor.getSourceBuffer()->getNumSamples() == 0, keptInFile) << c.name;
            processor.targetSampleRate = c.targetRate;
            processor.processSelection = c.selection.has_value();
            if (c.selection)
            {
                processor.selectionStart = c.selection->first;
                processor.selectionEnd = c.selection->second;
            }
            processor.process();
            ASSERT_EQ (processor.status.load(), Processed) << c.name << ": " << processor.jobFailureReason;
            masters[keptInFile ? 1 : 0] = processor.getProcessedBuffer();
        }
        // std::equal reads as many samples from the second master as the first one has, so the
        // lengths must agree before it runs.
        ASSERT_EQ (masters[0]->getNumSamples(), masters[1]->getNumSamples()) << c.name;
        // Both channels are compared for mono sources too, as the master has two. The comparison
        // is exact, with no tolerance.
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_TRUE (std::equal (masters[0]->getReadPointer (channel), masters[0]->getReadPointer (channel) + masters[0]->getNumSamples(),
                                     masters[1]->getReadPointer (channel)))
                << c.name << " channel " << channel;
    }
}

TEST (LoadFile, ATrackKeptInAFileThatWentAwaySaysSoAndKeepsThePreviousMaster)
{
    AudioFixtures::ScratchFolder folder;
    const auto file = folder.file ("gone.wav");
    ASSERT_TRUE (AudioFixtures::write (file, AudioFixtures::tone (2, 44100, 44100.0), 44100.0));
    ProcessorTypeI processor;
    processor.keepSourceInFile = true;
    loadInto (processor, file);
    ASSERT_EQ (processor.status.load(), Loaded);
    processor.process();
    ASSERT_EQ (processor.status.load(), Processed);
    // Kept to show that the failing job leaves the very same buffer in place, not a copy or an
    // empty one.
    const auto previous = processor.getProcessedBuffer();

    // The load has succeeded and one job has run, so only the second decoding can notice that the
    // file is gone.
    ASSERT_TRUE (file.deleteFile());
    processor.process();
    EXPECT_EQ (processor.status.load(), Stopped);
    EXPECT_TRUE (processor.jobFailureReason.startsWith ("the track could not be read again (")) << processor.jobFailureReason;
    EXPECT_EQ (processor.getProcessedBuffer(), previous);
}

// The tool's job decodes the file again: it masters what the load measured
// or nothing, whatever happened to the file in between.
TEST (LoadFile, ATrackKeptInAFileThatChangedAfterItsLoadIsNotMastered)
{
    AudioFixtures::ScratchFolder folder;
    const auto file = folder.file ("track.wav");
    // Writes the new audio under another name and moves it over the track, so the path ends up
    // naming a different file, as when an editor saves by replacing.
    const auto replaceWith = [&folder, &file] (const juce::AudioBuffer<float>& audio, double rate)
    {
        const auto other = folder.file ("other.wav");
        return AudioFixtures::write (other, audio, rate) && other.moveFileTo (file);
    };
    // Shortens the same file in place, in contrast to replaceWith.
    const auto cutTo = [&file] (juce::int64 bytes) { return truncate (file.getFullPathName().toRawUTF8(), (off_t) bytes) == 0; };
    // The track is 16-bit stereo after a 44-byte header, so 44100 * 4 / 2 leaves 22050 of its
    // 44100 frames. In the case with other content, rate and length both match and only the
    // quieter samples give the change away.
    const struct
    {
        const char* change;
        std::function<bool()> make;
    } cases[] = {
        { "cut to half", [&] { return cutTo (44 + 44100 * 4 / 2); } },
        { "cut to its header", [&] { return cutTo (44); } },
        { "a 48 kHz copy", [&] { return replaceWith (AudioFixtures::tone (2, 48000, 48000.0), 48000.0); } },
        { "a longer file", [&] { return replaceWith (AudioFixtures::tone (2, 3 * 44100, 44100.0), 44100.0); } },
        { "the same length, other content", [&] { return replaceWith (AudioFixtures::tone (2, 44100, 44100.0, 0.1f), 44100.0); } },
        { "a pipe", [&] { return file.deleteFile() && mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; } },
    };
    for (const auto& c : cases)
    {
        // Each round starts from a new file, whatever the previous change left at this path.
        file.deleteFile();
        ASSERT_TRUE (AudioFixtures::write (file, AudioFixtures::tone (2, 44100, 44100.0), 44100.0));
        ProcessorTypeI processor;
        processor.keepSourceInFile = true;
        loadInto (processor, file);
        ASSERT_EQ (processor.status.load(), Loaded) << c.change;
        // No job has run yet, so this is the state before any master; a refused job must not put a
        // partly made one in its place.
        const auto before = processor.getProcessedBuffer();

        ASSERT_TRUE (c.make()) << c.change;
        processor.process();
        EXPECT_EQ (processor.status.load(), Stopped) << c.change;
        EXPECT_EQ (processor.jobFailureReason, "the track changed after it was loaded") << c.change;
        EXPECT_EQ (processor.getProcessedBuffer(), before) << c.change;
    }
}

TEST (LoadFile, RatesOutsideWhatCanBeProcessedAreRefusedWithTheRate)
{
    AudioFixtures::ScratchFolder folder;
    // The data is 8000 silent frames at either depth: 16000 bytes for 16 bits, 64000 for 64. The
    // 64-bit case is marked as floating point, the other as integer PCM.
    const auto wavAt = [] (int bits, juce::uint32 rate)
    {
        const auto bytes = (size_t) 8000 * (size_t) bits / 8;
        return AudioFixtures::wavBytes (bits == 64 ? 3 : 1, bits, 1, juce::MemoryBlock (bytes, true), (juce::uint32) bytes, rate);
    };
    // The limits themselves load and one hertz beyond them does not: 8000 and 768000 pass, 7999
    // and 768001 are refused. 4000000000 does not fit a signed 32-bit integer, so the message also
    // shows that the rate was not turned negative on the way.
    const struct
    {
        int bits;
        juce::uint32 rate;
        const char* failure; // empty when it loads
    } cases[] = {
        { 64, 4000000000u, "its sample rate of 4000000000 Hz is outside what can be processed (8 kHz to 768 kHz)" },
        { 16, 2147483647u, "its sample rate of 2147483647 Hz is outside" },
        { 64, 768001u, "its sample rate of 768001 Hz is outside" },
        { 16, 7999u, "its sample rate of 7999 Hz is outside" },
        { 16, 768000u, "" },
        { 64, 8000u, "" },
    };
    for (const auto& c : cases)
    {
        const auto file = writeBytes (folder, "rate.wav", wavAt (c.bits, c.rate));
        // The temporary stop flag lives until the end of this statement, which covers the whole
        // decoding.
        const auto decoded = decodeTrack (file, std::atomic<bool> { false });
        // Any text starts with an empty string, so for the rates that load it is the buffer check
        // below that counts.
        EXPECT_TRUE (decoded.failure.startsWith (c.failure)) << c.rate << ": " << decoded.failure;
        EXPECT_EQ (decoded.buffer != nullptr, juce::String (c.failure).isEmpty()) << c.rate;
        // A refused file reports a rate of 0, not the one from its header.
        EXPECT_EQ (decoded.sampleRate, decoded.buffer != nullptr ? c.rate : 0.0) << c.rate;
    }
}

TEST (LoadFile, AFlacIsReadAtTheRateItsFramesCarry)
{
    AudioFixtures::ScratchFolder folder;
    // 1048575 is the largest value the 20-bit field can hold and lies above the 768 kHz limit, so
    // the file loads only if the range check uses the rate of the frames. The other two are rates
    // that would be accepted if the header were believed.
    for (const auto headerRate : { 1048575u, 22050u, 96000u })
    {
        const auto file = writeBytes (folder, "rate.flac", flacWithHeaderRate (headerRate));
        const auto decoded = decodeTrack (file, std::atomic<bool> { false });
        ASSERT_NE (decoded.buffer, nullptr) << headerRate << ": " << decoded.failure;
        EXPECT_EQ (decoded.sampleRate, 44100.0) << headerRate;
        // The frame count stays as encoded: the audio is not resampled to make up for the header's
        // rate.
        EXPECT_EQ (decoded.buffer->getNumSamples(), 44100) << headerRate;
        EXPECT_TRUE (decoded.warnings.contains ("its frames say 44100 Hz where its header says " + juce::String (headerRate) + " Hz; it was read at 44100 Hz"))
            << headerRate << ": " << decoded.warnings.joinIntoString (" | ");
    }
}

// A file cut while it streams gives what it held, with the load's warning,
// not its header's length in padding.
TEST (LoadFile, AFileCutWhileItStreamsGivesWhatWasRead)
{
    AudioFixtures::ScratchFolder folder;
    // 262144 frames, so that plenty is still unread when the first block arrives and the cut at
    // 100000 takes effect in the middle of the stream.
    constexpr int frames = 4 * 65536;
    std::vector<float> samples ((size_t) frames, 0.25f);
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        int bytesPerFrame;
    } cases[] = {
        { "pcm.wav", AudioFixtures::wavBytes (1, 16, 1, juce::MemoryBlock ((size_t) frames * 2, true), (juce::uint32) frames * 2), 2 },
        { "float.wav", AudioFixtures::wavBytes (3, 32, 1, floats (samples), (juce::uint32) frames * 4), 4 },
        { "double.wav", AudioFixtures::wavBytes (3, 64, 1, juce::MemoryBlock ((size_t) frames * 8, true), (juce::uint32) frames * 8), 8 },
    };
    constexpr int kept = 100000;
    for (const auto& c : cases)
    {
        const auto file = writeBytes (folder, c.name, c.bytes);
        auto cut = false;
        // The last argument is called with the decoded blocks while the file is still being read,
        // which is what lets the test shorten it halfway.
        const auto track = streamTrack (file, std::atomic<bool> { false }, [] (const TrackDecoder&) {},
                                        [&] (juce::AudioBuffer<float>&, int)
                                        {
                                            // std::exchange returns the old value and sets the
                                            // flag, so only the first block triggers the cut.
                                            if (! std::exchange (cut, true))
                                            {
                                                // Keeps the 44-byte header and 100000 whole frames:
                                                // 200044 bytes for pcm.wav, 800044 for double.wav. A
                                                // failing ASSERT leaves only this lambda, not the
                                                // test.
                                                ASSERT_EQ (truncate (file.getFullPathName().toRawUTF8(), 44 + (off_t) kept * c.bytesPerFrame), 0);
                                            }
                                        });
        EXPECT_TRUE (track.failure.isEmpty()) << c.name << ": " << track.failure;
        // The exact count means that nothing read before the cut is lost and no silence is added
        // up to the declared 262144 frames.
        EXPECT_EQ (track.length, kept) << c.name;
        EXPECT_TRUE (track.warnings.joinIntoString (" ").contains ("the file ends")) << c.name << ": " << track.warnings.joinIntoString (" | ");
    }
}
