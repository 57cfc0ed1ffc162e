// `velmora-cli master` as a person runs it, whole process: start-up, presets,
// decoding, the job, a 24-bit write and the summary's read-back, on a
// 4-minute and a 1-second stereo WAV, quiet and beside two busy threads (a
// musician's desktop is never idle); the 4-minute one brought to a target
// loudness (a search of three passes, and one of one), and mastered to a
// 30-second reference; `velmora-cli analyze` on the 4-minute one; and
// ffmpeg's loudnorm and alimiter on it, quiet and beside two busy threads.
// Reports the multiple of realtime, the tool's CPU time and its peak memory.
// Linux counts the memory of the process that started the tool in that
// peak, so run it on its own (--benchmark_filter=Command); it writes its
// tracks block by block to stay small itself.
#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

extern char** environ;

namespace
{
const juce::File& benchFolder()
{
    static const juce::File folder = []
    {
        auto made = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora-bench-cli");
        made.deleteRecursively();
        made.getChildFile ("home").createDirectory();
        return made;
    }();
    return folder;
}

// Two tones with a little noise, like the other benchmarks' track.
juce::File trackFile (int seconds, float level = 0.4f)
{
    constexpr double rate = 44100.0;
    auto file = benchFolder().getChildFile (juce::String (seconds) + "s-" + juce::String (level) + ".wav");
    if (file.existsAsFile())
        return file;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 2, 16, {}, 0));
    juce::AudioBuffer<float> block (2, 65536);
    juce::Random random (3);
    const auto frames = (int) rate * seconds;
    for (int start = 0; start < frames; start += block.getNumSamples())
    {
        const auto count = std::min (block.getNumSamples(), frames - start);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < count; ++i)
                block.setSample (c, i, level * std::sin (0.02f * (float) (start + i) * (float) (c + 1)) + 0.1f * (random.nextFloat() - 0.5f));
        writer->writeFromAudioSampleBuffer (block, 0, count);
    }
    return file;
}

struct ToolRun
{
    double peakMB = 0.0;
    double cpuSeconds = 0.0;
};

double seconds (const timeval& time)
{
    return (double) time.tv_sec + (double) time.tv_usec * 1.0e-6;
}

enum class Command
{
    master,
    masterToLoudness,
    masterToReachedLoudness, // the first pass is louder: turned down, one pass
    masterToReference,
    masterOversampledTwice,
    masterClean, // four times oversampled, true peaks limited
    analyse,
    ffmpegLoudnorm // the common free way to the same end, for comparison
};

// Runs `arguments` (the program first, found on the PATH) with a home of
// its own and its report thrown away; its peak memory and CPU time.
ToolRun runProgram (std::vector<std::string> arguments)
{
    const auto home = "HOME=" + benchFolder().getChildFile ("home").getFullPathName().toStdString();
    std::vector<char*> argv;
    argv.reserve (arguments.size() + 1);
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);
    std::string homeVariable = home;
    char* envp[] = { homeVariable.data(), nullptr };

    // The report's table is not the benchmark's.
    posix_spawn_file_actions_t quietOutput;
    posix_spawn_file_actions_init (&quietOutput);
    posix_spawn_file_actions_addopen (&quietOutput, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const auto started = posix_spawnp (&child, arguments.front().c_str(), &quietOutput, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy (&quietOutput);
    if (started != 0)
        throw std::runtime_error ("cannot start " + arguments.front());
    int status = 0;
    rusage usage {};
    wait4 (child, &status, 0, &usage);
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        throw std::runtime_error (arguments.front() + " failed");
    return { (double) usage.ru_maxrss / 1024.0, seconds (usage.ru_utime) + seconds (usage.ru_stime) };
}

// Runs the tool on `input`, or its peer in ffmpeg.
ToolRun runTool (const juce::File& input, Command command)
{
    const auto in = input.getFullPathName().toStdString();
    const auto out = benchFolder().getChildFile ("out.wav").getFullPathName().toStdString();
    if (command == Command::ffmpegLoudnorm)
        return runProgram ({ "ffmpeg", "-v", "error", "-y", "-i", in, "-af", "loudnorm,alimiter", out });
    auto arguments = command == Command::analyse ? std::vector<std::string> { VELMORA_CLI_PATH, "analyze", "--quiet", in }
                                                 : std::vector<std::string> { VELMORA_CLI_PATH, "master", in, "-o", out, "--bits", "24", "--quiet" };
    if (command == Command::masterToLoudness || command == Command::masterToReachedLoudness)
    {
        // -7.7 is louder than the chosen drive gives: three passes on this
        // track; -12 is under it, one.
        arguments.emplace_back ("--target-lufs");
        arguments.emplace_back (command == Command::masterToLoudness ? "-7.7" : "-12");
    }
    if (command == Command::masterOversampledTwice || command == Command::masterClean)
    {
        arguments.emplace_back ("--oversample");
        arguments.emplace_back (command == Command::masterClean ? "4" : "2");
    }
    if (command == Command::masterClean)
    {
        arguments.emplace_back ("--true-peak");
        arguments.emplace_back ("limit");
    }
    if (command == Command::masterToReference)
    {
        arguments.emplace_back ("--reference");
        // Quieter than the chain's master, as a reference within reach.
        arguments.push_back (trackFile (30, 0.1f).getFullPathName().toStdString());
    }
    return runProgram (arguments);
}

// Threads that keep the cores busy for as long as they live.
class BusyLoops
{
public:
    explicit BusyLoops (int count)
    {
        for (int i = 0; i < count; ++i)
            loops.emplace_back ([this]
                                {
                                    while (! stop.load (std::memory_order_relaxed))
                                        spins.fetch_add (1, std::memory_order_relaxed);
                                });
    }
    ~BusyLoops()
    {
        stop = true;
        for (auto& loop : loops)
            loop.join();
    }

private:
    std::atomic<bool> stop { false };
    std::atomic<long> spins { 0 };
    std::vector<std::thread> loops;
};

void runCommand (benchmark::State& state, Command command)
{
    const auto trackSeconds = (int) state.range (0);
    const auto input = trackFile (trackSeconds);
    const BusyLoops busy ((int) state.range (1));
    ToolRun worst;
    for ([[maybe_unused]] auto _ : state)
    {
        try
        {
            const auto run = runTool (input, command);
            worst = { std::max (worst.peakMB, run.peakMB), std::max (worst.cpuSeconds, run.cpuSeconds) };
        }
        catch (const std::runtime_error& failure)
        {
            state.SkipWithError (failure.what());
            return;
        }
    }
    state.counters["xRealtime"] = benchmark::Counter (trackSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["cpuSeconds"] = worst.cpuSeconds;
    state.counters["peakMB"] = worst.peakMB;
}

void masterCommand (benchmark::State& state)
{
    runCommand (state, Command::master);
}

void masterToLoudnessCommand (benchmark::State& state)
{
    runCommand (state, Command::masterToLoudness);
}

void masterToReachedLoudnessCommand (benchmark::State& state)
{
    runCommand (state, Command::masterToReachedLoudness);
}

void masterToReferenceCommand (benchmark::State& state)
{
    runCommand (state, Command::masterToReference);
}

void masterOversampledTwiceCommand (benchmark::State& state)
{
    runCommand (state, Command::masterOversampledTwice);
}

void masterCleanCommand (benchmark::State& state)
{
    runCommand (state, Command::masterClean);
}

void analyzeCommand (benchmark::State& state)
{
    runCommand (state, Command::analyse);
}

// Skipped where ffmpeg is not installed.
void ffmpegLoudnormCommand (benchmark::State& state)
{
    runCommand (state, Command::ffmpegLoudnorm);
}
}

// Arguments are the track's length in seconds and the busy threads beside it.
BENCHMARK (masterCommand)->Args ({ 240, 0 })->Args ({ 240, 2 })->Args ({ 1, 0 })->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (masterToLoudnessCommand)->Args ({ 240, 0 })->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (masterToReachedLoudnessCommand)->Args ({ 240, 0 })->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (masterToReferenceCommand)->Args ({ 240, 0 })->Unit (benchmark::kMillisecond)->UseRealTime();
// Beside the plain master: the dynamics at 2×, and at 4× with the true-peak limiter.
BENCHMARK (masterOversampledTwiceCommand)->Args ({ 240, 0 })->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (masterCleanCommand)->Args ({ 240, 0 })->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (analyzeCommand)->Args ({ 240, 0 })->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (ffmpegLoudnormCommand)->Args ({ 240, 0 })->Args ({ 240, 2 })->Unit (benchmark::kMillisecond)->UseRealTime();
