#include "engine/analysis/TrackAnalysis.h"
#include "engine/analysis/TrackMeasurement.h"
#include "persistence/AppData.h"
#include "persistence/FileIdentity.h"
#include "persistence/PresetStore.h"
#include "persistence/PresetText.h"
#include "support/AudioFixtures.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output; // standard output and, unless left out, standard error
};

// Runs the tool with `arguments`, or, when `asTool` is false, runs the
// arguments themselves as the command.
Run runCli (const juce::StringArray& arguments, int timeoutMs = 60000, bool asTool = true,
            int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
{
    juce::StringArray command;
    if (asTool)
        command.add (VELMORA_CLI_PATH);
    command.addArray (arguments);
    juce::ChildProcess cli;
    if (! cli.start (command, streams))
        return {};
    Run run;
    run.output = cli.readAllProcessOutput();
    if (cli.waitForProcessToFinish (timeoutMs))
        run.exitCode = (int) cli.getExitCode();
    return run;
}

// ChildProcess cannot send a signal; its process id is the youngest child.
pid_t youngestChild()
{
    return (pid_t) juce::File ("/proc/self/task").getChildFile (juce::String (getpid())).getChildFile ("children")
        .loadFileAsString().trim().fromLastOccurrenceOf (" ", false, false).getLargeIntValue();
}

// Waits until process `pid` has taken `signal` over.
void waitUntilCaught (pid_t pid, int signal)
{
    const auto catches = [pid, signal]
    {
        juce::StringArray status;
        juce::File ("/proc/" + juce::String (pid) + "/status").readLines (status);
        for (const auto& line : status)
            if (line.startsWith ("SigCgt:"))
                return (line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64() & (1 << (signal - 1))) != 0;
        return false;
    };
    for (int wait = 0; wait < 1000 && ! catches(); ++wait)
        juce::Thread::sleep (10);
}

class Cli : public ::testing::Test
{
protected:
    Cli()
    {
        AudioFixtures::write (input, AudioFixtures::tone (2, 44100, 44100.0), 44100.0);
    }

    TemporaryHome home;
    AudioFixtures::ScratchFolder folder;
    juce::File input = folder.file ("in.wav");
};

struct UsageCase
{
    friend void PrintTo (const UsageCase& testCase, std::ostream* os) { *os << testCase.name; }

    const char* name;
    std::vector<const char*> arguments;
    int exitCode;
    const char* message;
};

class CliErrors : public Cli, public ::testing::WithParamInterface<UsageCase> {};
}

TEST_P (CliErrors, ExitWithTheRightStatusAndMessage)
{
    const auto& usage = GetParam();
    juce::StringArray arguments;
    for (const auto* argument : usage.arguments)
        arguments.add (juce::String (argument).replace ("IN", input.getFullPathName()).replace ("DIR", folder.file ("").getFullPathName()));

    const auto run = runCli (arguments);
    EXPECT_EQ (run.exitCode, usage.exitCode) << run.output;
    EXPECT_TRUE (run.output.contains (usage.message)) << run.output;
}

INSTANTIATE_TEST_SUITE_P (Cases, CliErrors,
                          ::testing::Values (UsageCase { "noCommand", {}, 2, "a command is needed" },
                                             UsageCase { "unknownCommand", { "polish" }, 2, "unknown command 'polish'" },
                                             UsageCase { "misspeltCommand", { "mastr", "IN", "-o", "DIR/o.wav" }, 2, "unknown command 'mastr'" },
                                             UsageCase { "noOutput", { "master", "IN" }, 2, "master needs either -o OUTPUT (one input) or -O FOLDER" },
                                             UsageCase { "twoOutputs", { "master", "IN", "-o", "DIR/o.wav", "-O", "DIR" }, 2, "master needs either -o OUTPUT (one input) or -O FOLDER" },
                                             UsageCase { "twoInputsOneOutput", { "master", "IN", "IN", "-o", "DIR/o.wav" }, 2, "-o takes one input; use -O FOLDER for several" },
                                             UsageCase { "unwritableExtension", { "master", "IN", "-o", "DIR/o.ogg" }, 2, "OUTPUT's extension .ogg names no format this tool writes" },
                                             UsageCase { "contradictedFormat", { "master", "IN", "-o", "DIR/o.wav", "--format", "flac" }, 2, "OUTPUT's extension .wav contradicts --format" },
                                             UsageCase { "flac32", { "master", "IN", "-o", "DIR/o.flac", "--bits", "32" }, 2, "FLAC holds 16 or 24 bits, not 32" },
                                             UsageCase { "referenceMissing", { "master", "IN", "-o", "DIR/o.wav", "--reference" }, 2, "--reference needs a value" },
                                             UsageCase { "targetOutOfRange", { "master", "IN", "-o", "DIR/o.wav", "--target-lufs", "-3" }, 2, "--target-lufs takes a loudness between -30 and -5 LUFS" },
                                             UsageCase { "missingFolder", { "master", "IN", "-O", "DIR/nowhere" }, 1, "the output folder '" },
                                             UsageCase { "analyzeNothing", { "analyze" }, 2, "analyze needs at least one FILE" },
                                             UsageCase { "badBits", { "master", "IN", "-o", "DIR/o.wav", "--bits", "20" }, 2, "--bits takes 16, 24 or 32" },
                                             UsageCase { "badParameter", { "master", "IN", "-o", "DIR/o.wav", "--set", "warmth=1" }, 2, "--set: 'warmth' is not one of the twelve parameter names" },
                                             UsageCase { "badValue", { "master", "IN", "-o", "DIR/o.wav", "--set", "loudness=abc" }, 2, "--set loudness: 'abc' is not a number" },
                                             UsageCase { "noValue", { "master", "IN", "-o", "DIR/o.wav", "--set", "loudness" }, 2, "--set takes PARAM=VALUE, not 'loudness'" },
                                             UsageCase { "optionAfterOptionsEnd", { "master", "-o", "DIR/o.wav", "--", "IN", "--quiet" }, 2, "-o takes one input" },
                                             UsageCase { "valueOutOfRange", { "master", "IN", "-o", "DIR/o.wav", "--set", "loudness=1.5" }, 2, "loudness must lie between 0 and 1" },
                                             UsageCase { "badSelection", { "master", "IN", "-o", "DIR/o.wav", "--selection", "0.8:0.2" }, 2, "--selection takes START:END" },
                                             UsageCase { "emptySelection", { "master", "IN", "-o", "DIR/o.wav", "--selection", "0.5:0.5" }, 2, "--selection 0.5:0.5 is empty" },
                                             UsageCase { "selectionWithoutFrames", { "master", "IN", "-o", "DIR/o.wav", "--selection", "0:1e-6" }, 1, "--selection 0:1e-06 holds none of its 44100 frames; nothing was written" },
                                             UsageCase { "missingInput", { "master", "DIR/none.wav", "-o", "DIR/o.wav" }, 1, "cannot load '" },
                                             UsageCase { "notAudio", { "master", "DIR", "-o", "DIR/o.wav" }, 1, "cannot load '" },
                                             UsageCase { "aiff32", { "master", "IN", "-o", "DIR/o.aiff", "--bits", "32" }, 1, "AIFF cannot hold 32-bit audio" },
                                             UsageCase { "unwritable", { "master", "IN", "-o", "DIR/no/such/o.wav" }, 1, "cannot write '" },
                                             UsageCase { "overwritesInput", { "master", "IN", "-o", "IN" }, 1, "would overwrite the input" },
                                             UsageCase { "mp3At96k", { "master", "IN", "-o", "DIR/o.mp3", "--rate", "96000" }, 1, "MP3 holds 48 kHz at most (process at 44100 or 48000 Hz); nothing was mastered" },
                                             UsageCase { "unknownMp3Mode", { "master", "IN", "-o", "DIR/o.mp3", "--mp3", "v2" }, 2, "--mp3 takes cbr320 or v0" },
                                             UsageCase { "albumGainWithoutTarget", { "master", "IN", "-O", "DIR", "--album-gain" }, 2, "--album-gain needs --target-lufs" },
                                             UsageCase { "badIsrc", { "master", "IN", "-o", "DIR/o.flac", "--tag", "isrc=12" }, 2, "--tag: an ISRC is twelve characters" },
                                             UsageCase { "unknownPreset", { "master", "IN", "-o", "DIR/o.wav", "--preset", "Loud" }, 1, "no preset named 'Loud'" }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (Cli, MastersAndReportsOneSummaryLine)
{
    const auto output = folder.file ("song.aif");
    const auto run = runCli ({ "master", input.getFullPathName(), "-o", output.getFullPathName(), "--preset", "Indie",
                               "--rate", "48000", "--bits", "16", "--ceiling", "-1", "--set", "quality=0", "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.startsWith (output.getFullPathName() + ": 0:01.000, 48000 Hz, peak -1.00 dBFS, true peak -0.9")) << run.output;
    EXPECT_TRUE (run.output.endsWith (" LUFS\n")) << run.output;

    const auto reader = AudioFixtures::reader (output);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "AIFF file");
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 48000);
}

// MP3 and Opus are reported as they decode, delay and padding taken off. A
// decoded true peak over the ceiling is said, with the ceiling that keeps
// it under; --codec-safe turns the master down until it decodes under it.
TEST_F (Cli, ALossyFileIsReportedAsItDecodesWithItsTruePeakAgainstTheCeiling)
{
    AudioFixtures::write (input, AudioFixtures::broadbandNoise (0.5f, 3.0, 44100.0), 44100.0);
    const struct
    {
        const char* name;
        const char* rate;
    } formats[] = { { "song.mp3", "44100 Hz" }, { "song.opus", "48000 Hz" } };
    for (const auto& format : formats)
        for (const auto codecSafe : { false, true })
        {
            const auto output = folder.file (format.name);
            juce::StringArray arguments { "master", input.getFullPathName(), "-o", output.getFullPathName(), "--ceiling", "-0.1", "--quiet" };
            if (codecSafe)
                arguments.add ("--codec-safe");
            const auto run = runCli (arguments);
            ASSERT_EQ (run.exitCode, 0) << run.output;
            EXPECT_TRUE (run.output.startsWith (output.getFullPathName() + ": 0:03.000, " + format.rate)) << run.output;
            EXPECT_EQ (run.output.contains ("over the -0.10 dB ceiling; a ceiling of -"), ! codecSafe) << run.output;
            EXPECT_EQ (run.output.contains ("so that it decodes under the ceiling"), codecSafe) << run.output;

            const std::atomic<bool> interrupted { false };
            const auto decoded = measureTrackFile (output, {}, interrupted, [] (float) {}).track;
            ASSERT_TRUE (decoded);
            EXPECT_EQ (decoded->analysis.truePeakDbtp <= -0.1, codecSafe) << format.name << ": " << decoded->analysis.truePeakDbtp;
        }
}

// Album gain: the loudest source goes to the target and the others keep
// their distance under it, as the sources have it.
TEST_F (Cli, AlbumGainKeepsTheSourcesRelativeLoudnessWithTheLoudestAtTheTarget)
{
    const std::pair<const char*, float> sources[] = { { "one.wav", 0.2f }, { "two.wav", 0.4f }, { "three.wav", 0.1f } };
    juce::StringArray arguments { "master" };
    std::vector<double> sourceLoudness;
    for (const auto& [name, level] : sources)
    {
        const auto track = AudioFixtures::broadbandNoise (level, 6.0, 44100.0);
        AudioFixtures::write (folder.file (name), track, 44100.0);
        sourceLoudness.push_back (*integratedLoudnessOf (track, 44100.0));
        arguments.add (folder.file (name).getFullPathName());
    }
    const auto mastered = folder.file ("mastered");
    ASSERT_TRUE (mastered.createDirectory());
    arguments.addArray ({ "-O", mastered.getFullPathName(), "--album-gain", "--target-lufs", "-12", "--quiet" });
    const auto run = runCli (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto loudest = *std::max_element (sourceLoudness.begin(), sourceLoudness.end());
    for (size_t i = 0; i < std::size (sources); ++i)
    {
        const auto name = juce::String (sources[i].first).upToFirstOccurrenceOf (".", false, false) + ".velmora.wav";
        const auto analysis = analyseAudioFile (mastered.getChildFile (name));
        ASSERT_TRUE (analysis && analysis->integratedLufs) << name;
        EXPECT_NEAR (*analysis->integratedLufs, -12.0 - (loudest - sourceLoudness[i]), 0.3) << name;
    }
}

TEST_F (Cli, ASelectionWritesOnlyTheProcessedPart)
{
    const auto output = folder.file ("part.flac");
    const auto run = runCli ({ "master", input.getFullPathName(), "-o", output.getFullPathName(), "--selection", "0.25:0.75",
                               "--bits", "16", "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto reader = AudioFixtures::reader (output);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "FLAC file");
    EXPECT_EQ (reader->lengthInSamples, 22050);
}

TEST_F (Cli, AnalyzesEachFileAsTextOrJsonAndGoesOnPastFailures)
{
    const auto silent = folder.file ("silent.wav");
    ASSERT_TRUE (AudioFixtures::write (silent, AudioFixtures::tone (1, 48000, 48000.0, 0.0f), 48000.0));
    const juce::StringArray files { input.getFullPathName(), folder.file ("missing.wav").getFullPathName(), silent.getFullPathName() };

    auto arguments = juce::StringArray { "analyze", "--quiet" };
    arguments.addArray (files);
    const auto text = runCli (arguments);
    EXPECT_EQ (text.exitCode, 1);
    juce::StringArray lines;
    lines.addLines (text.output.trimEnd());
    EXPECT_TRUE (lines[0].trim().startsWith ("LUFS")) << text.output;
    EXPECT_TRUE (lines.contains ("velmora-cli: cannot analyse '" + files[1] + "': no such file")) << text.output;
    EXPECT_TRUE (lines.contains ("velmora-cli: warning: '" + files[2] + "': it is silent")) << text.output;
    EXPECT_TRUE (text.output.contains ("-6.02      1.000   44100   2  " + files[0])) << text.output;
    EXPECT_TRUE (text.output.contains ("-inf         -inf      1.000   48000   1  " + files[2])) << text.output;

    arguments.insert (1, "--json");
    const auto json = runCli (arguments, 60000, true, juce::ChildProcess::wantStdOut);
    EXPECT_EQ (json.exitCode, 1);
    const auto parsed = juce::JSON::parse (json.output);
    ASSERT_TRUE (parsed.isArray()) << json.output;
    ASSERT_EQ (parsed.size(), 2);

    const auto& tone = parsed[0];
    EXPECT_EQ (tone["file"].toString(), files[0]);
    EXPECT_NEAR ((double) tone["samplePeakDbfs"], -6.02, 0.01);
    EXPECT_NEAR ((double) tone["truePeakDbtp"], -6.02, 0.2);
    EXPECT_TRUE (tone["integratedLufs"].isDouble());
    EXPECT_TRUE (tone["loudnessRangeLu"].isVoid()) << "a second holds no 3 s window";
    EXPECT_EQ ((double) tone["seconds"], 1.0);
    EXPECT_EQ ((int) tone["sampleRate"], 44100);
    EXPECT_EQ ((int) tone["channels"], 2);

    const auto& quiet = parsed[1];
    for (const auto* key : { "integratedLufs", "loudnessRangeLu", "maxMomentaryLufs", "maxShortTermLufs", "truePeakDbtp", "samplePeakDbfs" })
        EXPECT_TRUE (quiet[key].isVoid()) << key << " of silence is null";
    EXPECT_EQ ((int) quiet["channels"], 1);
}

TEST_F (Cli, MastersToATargetLoudnessWithTheCeilingKept)
{
    const struct
    {
        const char* target;
        const char* drive;
        const char* passes;
        const char* warning;
    } cases[] = {
        { "-20", "0.5", "1 pass", nullptr },                        // louder than the target: turned down
        { "-9", "0", " passes", nullptr },                           // quieter: the drive searched
        { "-5", "0.5", "2 passes", "the full LOUDNESS drive reaches" }, // out of reach
    };
    for (const auto& c : cases)
    {
        const auto output = folder.file (juce::String ("target") + c.target + ".wav");
        const auto run = runCli ({ "master", input.getFullPathName(), "-o", output.getFullPathName(), "--target-lufs", c.target,
                                   "--set", juce::String ("loudness=") + c.drive, "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (c.passes)) << run.output;
        EXPECT_EQ (run.output.contains ("warning"), c.warning != nullptr) << run.output;

        const auto written = analyseAudioFile (output);
        ASSERT_TRUE (written && written->integratedLufs);
        EXPECT_LE (written->samplePeakDbfs, -0.29) << c.target;
        if (c.warning == nullptr)
        {
            EXPECT_NEAR (*written->integratedLufs, juce::String (c.target).getDoubleValue(), 0.2) << run.output;
        }
    }
}

TEST_F (Cli, MastersABatchIntoAFolderAndGoesOnPastFailures)
{
    const auto second = folder.file ("second.aiff");
    ASSERT_TRUE (AudioFixtures::write (second, AudioFixtures::tone (2, 22050, 44100.0), 44100.0));
    const auto out = folder.file ("out");
    ASSERT_TRUE (out.createDirectory());

    const auto run = runCli ({ "master", input.getFullPathName(), folder.file ("missing.wav").getFullPathName(), second.getFullPathName(),
                               "-O", out.getFullPathName(), "--format", "flac", "--bits", "24", "--quiet" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("cannot load '" + folder.file ("missing.wav").getFullPathName() + "'")) << run.output;
    for (const auto& [name, frames] : { std::pair<const char*, int> { "in.velmora.flac", 44100 }, { "second.velmora.flac", 22050 } })
    {
        const auto reader = AudioFixtures::reader (out.getChildFile (name));
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->lengthInSamples, frames);
    }
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST_F (Cli, AfterTwoDashesANameStartingWithADashIsAFile)
{
    const auto dashed = folder.file ("-x.wav");
    ASSERT_TRUE (input.copyFileTo (dashed));
    const auto run = runCli ({ "/bin/sh", "-c", "cd \"$0\" && exec \"$1\" master -o out.wav --quiet -- -x.wav",
                               folder.file ("").getFullPathName(), VELMORA_CLI_PATH },
                             60000, false);
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (folder.file ("out.wav").existsAsFile());
}

// Address space limits from the shell: anything from a refused load to a
// finished job may happen, in every command, but never a crash, and never a
// silent failure. Threads that cannot start are among the failures.
TEST_F (Cli, RunningOutOfMemoryIsAnErrorNotACrash)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve more address space than the limits allow";
#endif
    const auto longInput = folder.file ("long.wav");
    ASSERT_TRUE (AudioFixtures::write (longInput, AudioFixtures::tone (2, 44100 * 120, 44100.0), 44100.0));
    // A 64-bit float WAV of 65535 channels: a block of it alone takes gigabytes.
    const auto wideInput = folder.file ("wide.wav");
    constexpr juce::uint32 frameBytes = 65535u * 8u;
    const auto wide = AudioFixtures::wavBytes (3, 64, 65535, juce::MemoryBlock (frameBytes, true), frameBytes);
    ASSERT_TRUE (wideInput.replaceWithData (wide.getData(), wide.getSize()));
    const auto output = folder.file ("out.wav");
    const juce::StringArray commands[] = {
        { "master", longInput.getFullPathName(), "-o", output.getFullPathName(), "--quiet" },
        { "master", wideInput.getFullPathName(), "-o", output.getFullPathName(), "--quiet" },
        { "master", longInput.getFullPathName(), "-o", output.getFullPathName(), "--quiet", "--target-lufs", "-9", "--set", "loudness=0" },
        { "analyze", "--quiet", longInput.getFullPathName() },
    };
    for (const auto& command : commands)
    {
        auto refusals = 0;
        for (const auto kilobytes : { 20000, 60000, 100000, 125000, 135000, 150000, 200000 })
        {
            output.deleteFile();
            juce::StringArray limited { "/bin/sh", "-c", "ulimit -v " + juce::String (kilobytes) + " && exec \"$0\" \"$@\"", VELMORA_CLI_PATH };
            limited.addArray (command);
            const auto run = runCli (limited, 60000, false);
            const auto what = command[0] + " at " + juce::String (kilobytes) + " kB: " + run.output;
            if (run.exitCode == 0)
                continue;
            ++refusals;
            EXPECT_EQ (run.exitCode, 1) << what;
            EXPECT_TRUE (run.output.contains ("there is not enough memory to")) << what;
            EXPECT_FALSE (output.exists()) << what;
        }
        EXPECT_GT (refusals, 0) << command[0] << ": the smallest limit must make the run fail";
    }
}

// Results that never reach their reader are a failed run, and a closed
// standard output never turns into the master's file.
TEST_F (Cli, ResultsThatCannotBeWrittenToStandardOutputFailTheRun)
{
    const auto output = folder.file ("out.wav");
    const struct
    {
        const char* redirect;
        juce::StringArray command;
    } cases[] = {
        { ">/dev/full", { "analyze", input.getFullPathName() } },
        { ">&-", { "analyze", "--json", input.getFullPathName() } },
        { ">/dev/full", { "presets" } },
        { ">&-", { "presets" } },
        { ">/dev/full", { "master", input.getFullPathName(), "-o", output.getFullPathName() } },
        { ">&-", { "master", input.getFullPathName(), "-o", output.getFullPathName() } },
    };
    for (const auto& c : cases)
    {
        output.deleteFile();
        juce::StringArray shell { "/bin/sh", "-c", "exec \"$0\" \"$@\" " + juce::String (c.redirect), VELMORA_CLI_PATH };
        shell.addArray (c.command);
        const auto run = runCli (shell, 60000, false, juce::ChildProcess::wantStdErr);
        const auto what = c.command[0] + " " + c.redirect + ": " + run.output;
        EXPECT_EQ (run.exitCode, 1) << what;
        EXPECT_TRUE (run.output.contains ("velmora-cli: the results could not be written to standard output")) << what;
        if (c.command[0] == "master")
        {
            const auto analysis = analyseAudioFile (output);
            ASSERT_TRUE (analysis.has_value()) << what;
            EXPECT_NEAR (analysis->seconds, 1.0, 1.0e-6) << what;
        }
    }
}

TEST_F (Cli, NoInputIsWrittenOverByAnyPathToIt)
{
    const auto later = folder.file ("in.velmora.wav");
    ASSERT_TRUE (input.copyFileTo (later));
    ASSERT_EQ (link (input.getFullPathName().toRawUTF8(), folder.file ("hard.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (input.createSymbolicLink (folder.file ("soft.wav"), true));
    juce::MemoryBlock before;
    ASSERT_TRUE (input.loadFileAsData (before));

    const struct
    {
        const char* name;
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        { "a later input of the batch", { "master", input.getFullPathName(), later.getFullPathName(), "-O", folder.file ("").getFullPathName() },
          "would overwrite the input '" },
        { "a hard link", { "master", input.getFullPathName(), "-o", folder.file ("hard.wav").getFullPathName() }, "would overwrite the input" },
        { "a symbolic link", { "master", input.getFullPathName(), "-o", folder.file ("soft.wav").getFullPathName() }, "would overwrite the input" },
    };
    for (const auto& c : cases)
    {
        const auto run = runCli (c.arguments);
        EXPECT_EQ (run.exitCode, 1) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.name << ": " << run.output;
        for (const auto& kept : { input, later })
        {
            juce::MemoryBlock after;
            ASSERT_TRUE (kept.loadFileAsData (after));
            EXPECT_EQ (after, before) << c.name;
        }
    }
}

TEST_F (Cli, ADamagedPresetsFileGivesWayToTheFactorySetAndIsKept)
{
    locateDataFolder();
    const juce::File presets (presetsFilePath);
    ASSERT_TRUE (presets.replaceWithText ("<xml><presets><preset>"));
    const auto run = runCli ({ "master", input.getFullPathName(), "-o", folder.file ("o.wav").getFullPathName(), "--preset", "Indie", "--quiet" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("velmora-cli: warning: the factory presets are used instead")) << run.output;
    EXPECT_EQ (presets.loadFileAsString(), "<xml><presets><preset>");
}

// A name typed in another case finds its preset when only one fits.
TEST_F (Cli, APresetIsFoundWhateverTheCaseOfItsNameWhenOnlyOneFits)
{
    locateDataFolder();
    auto presets = factoryPresets();
    auto loud = presets[4], louder = presets[4];
    loud.name = "Loud";
    louder.name = "LOUD";
    louder.loudness = 0.9f;
    presets.push_back (loud);
    presets.push_back (louder);
    ASSERT_TRUE (writePresets (presets).wasOk());

    const auto master = [this] (const char* name)
    {
        const auto output = folder.file (juce::String (name) + ".wav");
        const auto run = runCli ({ "master", input.getFullPathName(), "-o", output.getFullPathName(), "--preset", name, "--quiet" });
        return std::pair { run, output.loadFileAsString() };
    };
    const auto [exact, exactBytes] = master ("Indie");
    ASSERT_EQ (exact.exitCode, 0) << exact.output;
    for (const auto* name : { "indie", "INDIE" })
    {
        const auto [run, bytes] = master (name);
        EXPECT_EQ (run.exitCode, 0) << name << ": " << run.output;
        EXPECT_EQ (bytes, exactBytes) << name;
    }
    EXPECT_EQ (master ("LOUD").first.exitCode, 0) << "an exact name wins";
    const auto [ambiguous, unused] = master ("loud");
    EXPECT_EQ (ambiguous.exitCode, 1);
    EXPECT_TRUE (ambiguous.output.contains ("there is no preset named 'loud'")) << ambiguous.output;
}

TEST_F (Cli, MasteringWordsBelongToMasteringAndDiagnosticsToVerbose)
{
    const auto whisper = folder.file ("whisper.wav");
    ASSERT_TRUE (AudioFixtures::write (whisper, AudioFixtures::tone (2, 44100, 44100.0, 0.0005f), 44100.0));
    const auto analysed = runCli ({ "analyze", "--quiet", whisper.getFullPathName() });
    EXPECT_TRUE (analysed.output.contains ("it is nearly silent")) << analysed.output;
    EXPECT_FALSE (analysed.output.contains ("processing raises it")) << analysed.output;

    const auto output = folder.file ("o.wav").getFullPathName();
    const auto mastered = runCli ({ "master", whisper.getFullPathName(), "-o", output });
    EXPECT_TRUE (mastered.output.contains ("processing raises it")) << mastered.output;
    EXPECT_FALSE (mastered.output.contains ("Finalising")) << mastered.output;
    EXPECT_TRUE (runCli ({ "master", whisper.getFullPathName(), "-o", output, "--verbose" }).output.contains ("Finalising compress channel 1"));
}

TEST_F (Cli, ListsThePresets)
{
    const auto run = runCli ({ "presets" });
    ASSERT_EQ (run.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (run.output.trimEnd());
    ASSERT_EQ (lines.size(), 7);
    EXPECT_EQ (lines[0], "Mastering Quick Win\tprotected\tlowCut=0.5\tlowGain=0.73\tbodyGain=0.4\tclarity=0.5\tbrightness=0.67"
                         "\tloudness=0.5\tcompression=0.1\tquality=0.8\tlowCutStereo=0.85\tloudnessRelease=0.5\tceiling=-0.3\ttruePeak=0");
}

TEST_F (Cli, VersionAndHelp)
{
    EXPECT_EQ (runCli ({ "--version" }).output, "velmora-cli 2.1.5\n");
    const struct
    {
        juce::StringArray arguments;
        const char* shown;
        const char* notShown;
    } cases[] = {
        { { "--help" }, "velmora-cli presets", nullptr },
        { { "master", "--help" }, "--target-lufs L", "velmora-cli analyze" },
        { { "master", "IN", "-h" }, "--target-lufs L", "velmora-cli analyze" },
        { { "analyze", "--help" }, "velmora-cli analyze FILE", "--target-lufs" },
    };
    for (const auto& c : cases)
    {
        const auto help = runCli (c.arguments);
        EXPECT_EQ (help.exitCode, 0) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (help.output.contains (c.shown)) << help.output;
        if (c.notShown != nullptr)
        {
            EXPECT_FALSE (help.output.contains (c.notShown)) << help.output;
        }
    }
}

TEST_F (Cli, InterruptTerminationAndHangUpCancelAndWriteNothing)
{
    // Long enough at the highest quality that the signal lands while the
    // track loads or the job runs; either way nothing may be written.
    const auto longInput = folder.file ("long.wav");
    ASSERT_TRUE (AudioFixtures::write (longInput, AudioFixtures::tone (2, 44100 * 120, 44100.0), 44100.0));
    const auto output = folder.file ("never.wav");

    for (const auto signal : { SIGINT, SIGTERM, SIGHUP })
    {
        juce::ChildProcess cli;
        ASSERT_TRUE (cli.start (juce::StringArray { VELMORA_CLI_PATH, "master", longInput.getFullPathName(), "-o",
                                                    output.getFullPathName(), "--set", "quality=1", "--quiet" }));
        const auto pid = youngestChild();
        ASSERT_NE (pid, 0);
        // Signal as soon as the tool has taken the signal over, while it loads or masters.
        waitUntilCaught (pid, signal);
        ASSERT_TRUE (cli.isRunning()) << cli.readAllProcessOutput();
        kill (pid, signal);

        const auto text = cli.readAllProcessOutput();
        ASSERT_TRUE (cli.waitForProcessToFinish (20000));
        EXPECT_EQ (cli.getExitCode(), 130u) << signal << ": " << text;
        EXPECT_TRUE (text.contains ("interrupted; nothing was written")) << signal << ": " << text;
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (folder.file ("").getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file is left behind";
    }
}

TEST_F (Cli, AnInterruptedBatchNamesWhatItWrote)
{
    const auto longInput = folder.file ("long.wav");
    ASSERT_TRUE (AudioFixtures::write (longInput, AudioFixtures::tone (2, 44100 * 120, 44100.0), 44100.0));
    const auto out = folder.file ("out");
    ASSERT_TRUE (out.createDirectory());

    juce::ChildProcess cli;
    ASSERT_TRUE (cli.start (juce::StringArray { VELMORA_CLI_PATH, "master", input.getFullPathName(), longInput.getFullPathName(), "-O",
                                                out.getFullPathName(), "--set", "quality=1", "--quiet" }));
    const auto pid = youngestChild();
    ASSERT_NE (pid, 0);
    const auto first = out.getChildFile ("in.velmora.wav");
    for (int wait = 0; wait < 2000 && ! first.exists(); ++wait)
        juce::Thread::sleep (5);
    ASSERT_TRUE (first.exists());
    kill (pid, SIGINT);

    const auto text = cli.readAllProcessOutput();
    ASSERT_TRUE (cli.waitForProcessToFinish (20000));
    EXPECT_EQ (cli.getExitCode(), 130u) << text;
    EXPECT_TRUE (text.contains ("interrupted; written before that: '" + first.getFullPathName() + "'; nothing else was written")) << text;
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// On Linux a name is bytes: one that is not UTF-8 is read and written as given.
TEST_F (Cli, NamesThatAreNotUtf8AreTakenAsGiven)
{
    const auto folderBytes = folder.file ("").getFullPathName().toStdString();
    const auto inputBytes = folderBytes + "/caf\351.wav";
    const auto outputBytes = folderBytes + "/out\351.wav";
    const auto outputFolder = folderBytes + "/dir\351";
    ASSERT_TRUE (std::filesystem::copy_file (input.getFullPathName().toStdString(), inputBytes));
    ASSERT_TRUE (std::filesystem::create_directory (outputFolder));

    const auto single = runCli ({ "master", pathText (inputBytes), "-o", pathText (outputBytes), "--quiet" });
    EXPECT_EQ (single.exitCode, 0) << single.output;
    EXPECT_TRUE (std::filesystem::is_regular_file (outputBytes));

    const auto batch = runCli ({ "master", pathText (inputBytes), "-O", pathText (outputFolder), "--quiet" });
    EXPECT_EQ (batch.exitCode, 0) << batch.output;
    EXPECT_TRUE (std::filesystem::is_regular_file (outputFolder + "/caf\351.velmora.wav"));
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (folderBytes), {}), 4) << "in.wav, the input, its master and the folder";
}

// A track that is its own reference is nothing away from it; a quieter copy
// is exactly its level away, with the same tone and width. References that
// cannot serve are refused with their reason.
TEST_F (Cli, AnalyzeSaysHowFarEachTrackIsFromAReference)
{
    const auto reference = folder.file ("reference.wav");
    ASSERT_TRUE (AudioFixtures::write (reference, AudioFixtures::broadbandNoise (0.5f, 6.0, 44100.0), 44100.0));
    const auto quieter = folder.file ("quieter.wav");
    ASSERT_TRUE (AudioFixtures::write (quieter, AudioFixtures::broadbandNoise (0.25f, 6.0, 44100.0), 44100.0));

    const auto json = runCli ({ "analyze", "--quiet", "--json", "--reference", reference.getFullPathName(), reference.getFullPathName(),
                                quieter.getFullPathName() },
                              60000, true, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (json.exitCode, 0) << json.output;
    const auto parsed = juce::JSON::parse (json.output);
    ASSERT_EQ (parsed.size(), 2) << json.output;
    const struct
    {
        double loudness;
    } expected[] = { { 0.0 }, { -6.02 } };
    for (int i = 0; i < 2; ++i)
    {
        const auto& comparison = parsed[i]["reference"];
        EXPECT_NEAR ((double) comparison["loudnessDifferenceLu"], expected[i].loudness, 0.05) << json.output;
        EXPECT_NEAR ((double) comparison["widthDifferenceDb"], 0.0, 0.05) << json.output;
        ASSERT_EQ (comparison["toneDifferenceDb"].size(), 10) << json.output;
        for (int band = 0; band < 10; ++band)
            EXPECT_NEAR ((double) comparison["toneDifferenceDb"][band], 0.0, 0.05) << "band " << band << ": " << json.output;
    }

    const auto mono = folder.file ("mono.wav");
    ASSERT_TRUE (AudioFixtures::write (mono, AudioFixtures::tone (1, 6 * 44100, 44100.0), 44100.0));
    const auto brief = folder.file ("brief.wav");
    ASSERT_TRUE (AudioFixtures::write (brief, AudioFixtures::tone (2, 44100, 44100.0), 44100.0));
    const auto briefAndSlow = folder.file ("brief8k.wav");
    ASSERT_TRUE (AudioFixtures::write (briefAndSlow, AudioFixtures::broadbandNoise (0.5f, 1.0, 8000.0), 8000.0));
    const auto silent = folder.file ("silent.wav");
    ASSERT_TRUE (AudioFixtures::write (silent, AudioFixtures::tone (2, 6 * 44100, 44100.0, 0.0f), 44100.0));
    const auto antiPhase = folder.file ("antiphase.wav");
    auto cancelling = AudioFixtures::broadbandNoise (0.5f, 6.0, 44100.0, 0.0f);
    cancelling.applyGain (1, 0, cancelling.getNumSamples(), -1.0f);
    ASSERT_TRUE (AudioFixtures::write (antiPhase, cancelling, 44100.0));
    const std::pair<juce::File, const char*> refused[] = {
        { mono, "it is mono, so it has no width to match" },
        { brief, "it is shorter than 3 seconds, too short to have a tonal balance" },
        { briefAndSlow, "it is shorter than 3 seconds, too short to have a tonal balance" },
        { silent, "it is silent" },
        { antiPhase, "its two channels cancel each other (it has no mid signal)" },
        { folder.file ("missing.wav"), "no such file" },
    };
    for (const auto& [file, reason] : refused)
    {
        const auto run = runCli ({ "analyze", "--quiet", "--reference", file.getFullPathName(), reference.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("velmora-cli: cannot use the reference '" + file.getFullPathName() + "': " + reason)) << run.output;
    }
}

// What a track does not have is said, never measured as a difference.
TEST_F (Cli, AnalyzeNamesWhatATrackLacksAgainstAReference)
{
    const auto reference = folder.file ("reference.wav");
    ASSERT_TRUE (AudioFixtures::write (reference, AudioFixtures::broadbandNoise (0.5f, 6.0, 44100.0), 44100.0));
    const struct
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        double rate;
        const char* text;     // in the text form
        bool widthMissing;    // JSON null
        int bandsMissing;     // the highest bands, JSON null
    } cases[] = {
        { "silent.wav", AudioFixtures::tone (2, 6 * 44100, 44100.0, 0.0f), 44100.0, "width silent, tone (dB at 31 Hz ... 16 kHz): silent silent", true, 10 },
        { "mono.wav", AudioFixtures::tone (1, 6 * 44100, 44100.0), 44100.0, "width mono, tone", true, 0 },
        { "slow.wav", AudioFixtures::broadbandNoise (0.5f, 6.0, 8000.0), 8000.0, " no content no content\n", false, 2 },
    };
    for (const auto& c : cases)
    {
        const auto track = folder.file (c.name);
        ASSERT_TRUE (AudioFixtures::write (track, c.audio, c.rate));
        const auto text = runCli ({ "analyze", "--quiet", "--reference", reference.getFullPathName(), track.getFullPathName() });
        EXPECT_EQ (text.exitCode, 0) << text.output;
        EXPECT_TRUE (text.output.contains (c.text)) << c.name << ": " << text.output;

        const auto json = runCli ({ "analyze", "--quiet", "--json", "--reference", reference.getFullPathName(), track.getFullPathName() },
                                  60000, true, juce::ChildProcess::wantStdOut);
        const auto comparison = juce::JSON::parse (json.output)[0]["reference"];
        EXPECT_EQ (comparison["widthDifferenceDb"].isVoid(), c.widthMissing) << c.name << ": " << json.output;
        ASSERT_EQ (comparison["toneDifferenceDb"].size(), 10) << json.output;
        for (int band = 0; band < 10; ++band)
            EXPECT_EQ (comparison["toneDifferenceDb"][band].isVoid(), band >= 10 - c.bandsMissing) << c.name << " band " << band << ": " << json.output;
    }
}

TEST_F (Cli, MastersABatchToAReferencesLoudnessAndWidth)
{
    const auto reference = folder.file ("reference.wav");
    ASSERT_TRUE (AudioFixtures::write (reference, AudioFixtures::broadbandNoise (0.3f, 6.0, 48000.0, 0.2f), 48000.0));
    const auto quiet = folder.file ("quiet.wav"), loud = folder.file ("loud.flac");
    ASSERT_TRUE (AudioFixtures::write (quiet, AudioFixtures::broadbandNoise (0.05f, 8.0, 44100.0, 1.0f), 44100.0));
    ASSERT_TRUE (AudioFixtures::write (loud, AudioFixtures::broadbandNoise (0.6f, 8.0, 44100.0), 44100.0));
    const auto out = folder.file ("out");
    ASSERT_TRUE (out.createDirectory());

    const auto run = runCli ({ "master", quiet.getFullPathName(), loud.getFullPathName(), "--reference", reference.getFullPathName(), "-O",
                               out.getFullPathName(), "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto json = runCli ({ "analyze", "--quiet", "--json", "--reference", reference.getFullPathName(),
                                out.getChildFile ("quiet.velmora.wav").getFullPathName(), out.getChildFile ("loud.velmora.wav").getFullPathName() },
                              60000, true, juce::ChildProcess::wantStdOut);
    const auto parsed = juce::JSON::parse (json.output);
    ASSERT_EQ (parsed.size(), 2) << json.output;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR ((double) parsed[i]["reference"]["loudnessDifferenceLu"], 0.0, 0.5) << json.output;
        EXPECT_NEAR ((double) parsed[i]["reference"]["widthDifferenceDb"], 0.0, 1.0) << json.output;
        EXPECT_LE ((double) parsed[i]["samplePeakDbfs"], -0.29) << json.output;
    }
    const auto wanted = analyseAudioFile (reference);

    const auto mono = folder.file ("mono.wav");
    ASSERT_TRUE (AudioFixtures::write (mono, AudioFixtures::tone (1, 6 * 44100, 44100.0), 44100.0));
    const struct
    {
        const char* what;
        juce::StringArray arguments;
        const char* message;
        juce::File unwritten;
    } refused[] = {
        { "a mono reference", { "master", quiet.getFullPathName(), "--reference", mono.getFullPathName(), "-o", folder.file ("m.wav").getFullPathName() },
          "cannot use the reference '", folder.file ("m.wav") },
        { "the output onto the reference", { "master", quiet.getFullPathName(), "--reference", reference.getFullPathName(), "-o", reference.getFullPathName() },
          "would overwrite the reference '", {} },
    };
    for (const auto& c : refused)
    {
        const auto failed = runCli (c.arguments);
        EXPECT_EQ (failed.exitCode, 1) << c.what << ": " << failed.output;
        EXPECT_TRUE (failed.output.contains (c.message)) << c.what << ": " << failed.output;
        EXPECT_FALSE (c.unwritten.existsAsFile()) << c.what;
    }
    EXPECT_EQ (analyseAudioFile (reference)->integratedLufs, wanted->integratedLufs) << "the reference is untouched";
}
