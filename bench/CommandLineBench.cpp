// `velmora-cli master` as a person runs it, whole process: start-up, presets,
// decoding, the job, a 24-bit write and the summary's read-back, on a
// 4-minute and a 1-second stereo WAV. Reports the multiple of realtime and
// the tool's peak memory. Linux counts the memory of the process that
// started the tool in that peak, so run it on its own
// (--benchmark_filter=masterCommand); it writes its tracks block by block to
// stay small itself.
#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>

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
juce::File trackFile (int seconds)
{
    constexpr double rate = 44100.0;
    const auto file = benchFolder().getChildFile (juce::String (seconds) + "s.wav");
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
                block.setSample (c, i, 0.4f * std::sin (0.02f * (float) (start + i) * (float) (c + 1)) + 0.1f * (random.nextFloat() - 0.5f));
        writer->writeFromAudioSampleBuffer (block, 0, count);
    }
    return file;
}

// Runs the tool with a home of its own; its peak memory in megabytes.
double runTool (const juce::File& input)
{
    const auto home = "HOME=" + benchFolder().getChildFile ("home").getFullPathName().toStdString();
    const auto in = input.getFullPathName().toStdString();
    const auto out = benchFolder().getChildFile ("out.wav").getFullPathName().toStdString();
    std::vector<std::string> arguments { VELMORA_CLI_PATH, "master", in, "-o", out, "--bits", "24", "--quiet" };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);
    std::string homeVariable = home;
    char* envp[] = { homeVariable.data(), nullptr };

    pid_t child = 0;
    if (posix_spawn (&child, VELMORA_CLI_PATH, nullptr, nullptr, argv.data(), envp) != 0)
        throw std::runtime_error ("cannot start " VELMORA_CLI_PATH);
    int status = 0;
    rusage usage {};
    wait4 (child, &status, 0, &usage);
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        throw std::runtime_error ("velmora-cli master failed");
    return usage.ru_maxrss / 1024.0;
}

void masterCommand (benchmark::State& state)
{
    const auto seconds = (int) state.range (0);
    const auto input = trackFile (seconds);
    double peakMB = 0.0;
    for (auto _ : state)
        peakMB = std::max (peakMB, runTool (input));
    state.counters["xRealtime"] = benchmark::Counter (seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peakMB"] = peakMB;
}
}

// Arguments are the track's length in seconds.
BENCHMARK (masterCommand)->Arg (240)->Arg (1)->Unit (benchmark::kMillisecond)->UseRealTime();
