#include "support/AudioFixtures.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

// Runs the tool with `arguments`, or, when `asTool` is false, runs the
// arguments themselves as the command.
Run runCli (const juce::StringArray& arguments, int timeoutMs = 60000, bool asTool = true)
{
    juce::StringArray command;
    if (asTool)
        command.add (VELMORA_CLI_PATH);
    command.addArray (arguments);
    juce::ChildProcess cli;
    if (! cli.start (command))
        return {};
    Run run;
    run.output = cli.readAllProcessOutput();
    if (cli.waitForProcessToFinish (timeoutMs))
        run.exitCode = (int) cli.getExitCode();
    return run;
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
                                             UsageCase { "noOutput", { "master", "IN" }, 2, "master needs -o OUTPUT" },
                                             UsageCase { "badBits", { "master", "IN", "-o", "DIR/o.wav", "--bits", "20" }, 2, "--bits takes 16, 24 or 32" },
                                             UsageCase { "badParameter", { "master", "IN", "-o", "DIR/o.wav", "--set", "warmth=1" }, 2, "--set: 'warmth' is not one of the twelve parameter names" },
                                             UsageCase { "badValue", { "master", "IN", "-o", "DIR/o.wav", "--set", "loudness=abc" }, 2, "--set loudness: 'abc' is not a number" },
                                             UsageCase { "noValue", { "master", "IN", "-o", "DIR/o.wav", "--set", "loudness" }, 2, "--set takes PARAM=VALUE, not 'loudness'" },
                                             UsageCase { "optionAfterOptionsEnd", { "master", "-o", "DIR/o.wav", "--", "IN", "--quiet" }, 2, "only one input file" },
                                             UsageCase { "valueOutOfRange", { "master", "IN", "-o", "DIR/o.wav", "--set", "loudness=1.5" }, 2, "loudness must lie between 0 and 1" },
                                             UsageCase { "badSelection", { "master", "IN", "-o", "DIR/o.wav", "--selection", "0.8:0.2" }, 2, "--selection takes START:END" },
                                             UsageCase { "emptySelection", { "master", "IN", "-o", "DIR/o.wav", "--selection", "0.5:0.5" }, 2, "--selection 0.5:0.5 is empty" },
                                             UsageCase { "missingInput", { "master", "DIR/none.wav", "-o", "DIR/o.wav" }, 1, "cannot load '" },
                                             UsageCase { "notAudio", { "master", "DIR", "-o", "DIR/o.wav" }, 1, "cannot load '" },
                                             UsageCase { "aiff32", { "master", "IN", "-o", "DIR/o.aiff", "--bits", "32" }, 1, "AIFF cannot hold 32-bit audio" },
                                             UsageCase { "unwritable", { "master", "IN", "-o", "DIR/no/such/o.wav" }, 1, "cannot write '" },
                                             UsageCase { "overwritesInput", { "master", "IN", "-o", "IN" }, 1, "would overwrite the input" },
                                             UsageCase { "unknownPreset", { "master", "IN", "-o", "DIR/o.wav", "--preset", "Loud" }, 1, "no preset named 'Loud'" }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (Cli, MastersAndReportsOneSummaryLine)
{
    const auto output = folder.file ("song.aif");
    const auto run = runCli ({ "master", input.getFullPathName(), "-o", output.getFullPathName(), "--preset", "Indie",
                               "--rate", "48000", "--bits", "16", "--ceiling", "-1", "--set", "quality=0", "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, output.getFullPathName() + ": 0:01.000, 48000 Hz, peak -1.00 dBFS\n");

    const auto reader = AudioFixtures::reader (output);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "AIFF file");
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 48000);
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
// finished job may happen, but never a crash, and never a silent failure.
TEST_F (Cli, RunningOutOfMemoryIsAnErrorNotACrash)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve more address space than the limits allow";
#endif
    const auto longInput = folder.file ("long.wav");
    ASSERT_TRUE (AudioFixtures::write (longInput, AudioFixtures::tone (2, 44100 * 120, 44100.0), 44100.0));
    auto refusals = 0;
    for (const auto kilobytes : { 60000, 80000, 100000, 140000 })
    {
        const auto output = folder.file ("out.wav");
        const auto run = runCli ({ "/bin/sh", "-c", "ulimit -v " + juce::String (kilobytes) + " && exec \"$0\" \"$@\"", VELMORA_CLI_PATH,
                                   "master", longInput.getFullPathName(), "-o", output.getFullPathName(), "--quiet" },
                                 60000, false);
        if (run.exitCode == 0)
            continue;
        ++refusals;
        EXPECT_EQ (run.exitCode, 1) << kilobytes << " kB: " << run.output;
        EXPECT_TRUE (run.output.contains ("there is not enough memory to")) << kilobytes << " kB: " << run.output;
        EXPECT_FALSE (output.exists());
    }
    EXPECT_GT (refusals, 0) << "the smallest limit must make the run fail";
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
    const auto help = runCli ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.contains ("velmora-cli master INPUT -o OUTPUT"));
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
        // ChildProcess cannot send a signal; its process id is the youngest child.
        const auto pid = juce::File ("/proc/self/task").getChildFile (juce::String (getpid())).getChildFile ("children")
                             .loadFileAsString().trim().fromLastOccurrenceOf (" ", false, false);
        ASSERT_FALSE (pid.isEmpty());

        // Signal as soon as the tool has taken the signal over, while it loads or masters.
        const auto catchesSignal = [&pid, signal]
        {
            juce::StringArray status;
            juce::File ("/proc/" + pid + "/status").readLines (status);
            for (const auto& line : status)
                if (line.startsWith ("SigCgt:"))
                    return (line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64() & (1 << (signal - 1))) != 0;
            return false;
        };
        for (int wait = 0; wait < 1000 && ! catchesSignal(); ++wait)
            juce::Thread::sleep (10);
        ASSERT_TRUE (cli.isRunning()) << cli.readAllProcessOutput();
        kill ((pid_t) pid.getLargeIntValue(), signal);

        const auto text = cli.readAllProcessOutput();
        ASSERT_TRUE (cli.waitForProcessToFinish (20000));
        EXPECT_EQ (cli.getExitCode(), 130u) << signal << ": " << text;
        EXPECT_TRUE (text.contains ("interrupted; nothing was written")) << signal << ": " << text;
        EXPECT_FALSE (output.exists());
        EXPECT_EQ (folder.file ("").getNumberOfChildFiles (juce::File::findFiles), 2) << "no temporary file is left behind";
    }
}
