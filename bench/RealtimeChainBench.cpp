#include "AllocationCounter.h"
#include "engine/chain/InsertMasteringChain.h"
#include "engine/processor/ProcessorTypeI.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace
{
// Eight blocks of a tone with noise on it, for both channels: fed in turn.
std::array<std::vector<float>, 2> musicLikeBlocks (int frames)
{
    std::array<std::vector<float>, 2> input;
    juce::Random random (9);
    for (auto& channel : input)
        for (int i = 0; i < frames * 8; ++i)
            channel.push_back (0.4f * std::sin (0.02f * (float) i) + 0.1f * (random.nextFloat() - 0.5f));
    return input;
}
}

// The realtime chain's cost for one 512-frame device block at 44.1 kHz, as
// a share of the block's duration: the median and the worst of 10,000
// blocks, and how many allocations they made (there must be none).
void realtimeChainBlock (benchmark::State& state)
{
    constexpr int frames = 512;
    constexpr int blocks = 10000;
    constexpr double blockSeconds = frames / 44100.0;

    writeMasteringParameters ({ 0.25f, 0.7f, 0.4f, 0.5f, 0.6f, 0.5f, 0.3f, 0.75f, 0.5f, 0.5f, -0.3f, 0.0f });
    ProcessorTypeI processor;
    processor.robustPeak = 0.5f;
    processor.normalisationGain = 1.84f;
    processor.status = Loaded;
    processor.prepareRealtime (44100.0);

    const auto input = musicLikeBlocks (frames);
    std::array<std::vector<float>, 2> block { std::vector<float> (frames), std::vector<float> (frames) };
    float* channels[] = { block[0].data(), block[1].data() };
    std::vector<double> seconds;
    seconds.reserve (blocks);

    for ([[maybe_unused]] auto _ : state)
    {
        seconds.clear();
        const auto allocationsBefore = allocationCount();
        for (int b = 0; b < blocks; ++b)
        {
            const auto offset = (size_t) (b % 8) * frames;
            for (size_t c = 0; c < 2; ++c)
                std::copy_n (input[c].data() + offset, frames, block[c].data());

            const auto start = std::chrono::steady_clock::now();
            processor.processRealtime (nullptr, 0, channels, 2, frames);
            seconds.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }
        state.counters["allocations"] = (double) (allocationCount() - allocationsBefore);
    }

    std::sort (seconds.begin(), seconds.end());
    state.counters["medianShare%"] = 100.0 * seconds[seconds.size() / 2] / blockSeconds;
    state.counters["worstShare%"] = 100.0 * seconds.back() / blockSeconds;
}
BENCHMARK (realtimeChainBlock)->Iterations (1)->Unit (benchmark::kMillisecond);

// One plugin instance's cost at 44.1 kHz, stereo, 512-frame blocks, as
// times realtime on one core: the chain as the plugin ran it before (direct
// convolution, no last limiter) beside the insert chain it runs now.
void pluginInstance (benchmark::State& state, bool insert)
{
    constexpr int frames = 512;
    const ParameterSet parameters { 0.25f, 0.7f, 0.4f, 0.5f, 0.6f, 0.5f, 0.3f, 0.75f, 0.5f, 0.5f, -0.3f, 0.0f };
    RealtimeMasteringChain before;
    before.prepare (parameters, 44100.0);
    InsertMasteringChain now;
    now.prepare (parameters, 0.0f, 44100.0);

    const auto input = musicLikeBlocks (frames);
    std::array<std::vector<float>, 2> block { std::vector<float> (frames), std::vector<float> (frames) };
    float* channels[] = { block[0].data(), block[1].data() };

    const juce::ScopedNoDenormals noDenormals;
    for (int b = 0; state.KeepRunning(); ++b)
    {
        for (size_t c = 0; c < 2; ++c)
            std::copy_n (input[c].data() + (size_t) (b % 8) * frames, frames, block[c].data());
        if (insert)
            now.process (channels, 2, frames, parameters[MasteringParameter::ceiling], 0.0f, false);
        else
            before.process (channels, 2, frames, std::numeric_limits<float>::max(), 1.0f);
    }
    state.counters["xRealtime"] = benchmark::Counter ((double) frames / 44100.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE (pluginInstance, before, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (pluginInstance, now, true)->Unit (benchmark::kMicrosecond);
