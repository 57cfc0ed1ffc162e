// Cost per sample of the DSP blocks as the chains use them.
#include "dsp/Compressor.h"
#include "dsp/DetectorState.h"
#include "dsp/FIRFilter.h"
#include "dsp/HalfBandOversampling.h"
#include "dsp/Limiter.h"
#include "dsp/TruePeakLimiter.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;

std::vector<float> noise()
{
    std::vector<float> samples (blockSize);
    juce::Random random (5);
    for (auto& sample : samples)
        sample = random.nextFloat() * 2.0f - 1.0f;
    return samples;
}

template <typename Sample>
void firFilter (benchmark::State& state)
{
    DSP::FIRFilter<Sample> filter;
    filter.design ((int) state.range (0), 44100.0, 1000.0);
    const auto input = noise();
    for ([[maybe_unused]] auto _ : state)
        for (const auto x : input)
            benchmark::DoNotOptimize (filter.processSample (Sample (x)));
    state.SetItemsProcessed (state.iterations() * blockSize);
}

template <typename Block>
void dynamics (benchmark::State& state, Block& block)
{
    const auto input = noise();
    for ([[maybe_unused]] auto _ : state)
        for (const auto x : input)
            benchmark::DoNotOptimize (block.processSample (x));
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void envelope (benchmark::State& state)
{
    DSP::Envelope<float> block;
    block.setup (1.0f, 100.0f, 44100.0);
    dynamics (state, block);
}

// A threshold the noise stays above, so the log and pow run every sample.
void compressor (benchmark::State& state)
{
    DSP::Compressor<float> block;
    block.setup (44100.0, 1.0f, 100.0f, -30.0f, 2.0f, 0.5f);
    dynamics (state, block);
}

void limiter (benchmark::State& state)
{
    DSP::Limiter<float> block;
    block.setup (44100.0, 50.0f, -0.3f, 1.0f);
    block.inputGain = 2.0f;
    dynamics (state, block);
}

// The filters that raise the output section's rate: per input sample.
void upsampler (benchmark::State& state)
{
    DSP::Upsampler up;
    const auto factor = (int) state.range (0);
    up.prepare (factor, blockSize);
    const auto input = noise();
    std::vector<float> output ((size_t) (blockSize * factor));
    for ([[maybe_unused]] auto _ : state)
    {
        up.process (input.data(), blockSize, output.data());
        benchmark::DoNotOptimize (output.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

// The band compressors' three detectors and the output section's five,
// followed side by side, with and without the crest holds of a clean
// master (three of the five hold): per sample of each detector.
template <size_t count>
void followers (benchmark::State& state)
{
    using Detector = DSP::DetectorState<float>;
    const auto holding = state.range (0) != 0;
    std::array<Detector, count> detectors;
    std::array<std::vector<float>, count> controls, values;
    for (size_t d = 0; d < count; ++d)
    {
        detectors[d] = { nullptr, 0, 0, 0.0f, 0.9f, 0.9999f, holding && d < 3, { 0, 0, 0, 0, 1103 } };
        controls[d] = noise();
        values[d].resize (blockSize);
    }
    for ([[maybe_unused]] auto _ : state)
    {
        std::array<Detector::Followed, count> followed;
        for (size_t d = 0; d < count; ++d)
            followed[d] = { &detectors[d], controls[d].data(), values[d].data(), blockSize };
        Detector::followTogether (followed, (int) count);
        benchmark::DoNotOptimize (values[0].data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize * (int64_t) count);
}

// Noise at twice the ceiling, so the limiter acts throughout: per stereo frame.
void truePeakLimiter (benchmark::State& state)
{
    DSP::TruePeakLimiter block;
    block.prepare (44100.0, blockSize);
    const auto source = noise();
    std::vector<float> left (source), right (source.rbegin(), source.rend());
    for ([[maybe_unused]] auto _ : state)
    {
        float* channels[] = { left.data(), right.data() };
        block.process (channels, 2, blockSize, 0.5f);
        benchmark::DoNotOptimize (left.data());
        std::copy (source.begin(), source.end(), left.begin());
        std::copy (source.rbegin(), source.rend(), right.begin());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
}

BENCHMARK_TEMPLATE (firFilter, float)->Arg (512)->Arg (1024);
BENCHMARK_TEMPLATE (firFilter, juce::dsp::SIMDRegister<float>)->Arg (512)->Arg (1024);
BENCHMARK (envelope);
BENCHMARK (compressor);
BENCHMARK (limiter);
BENCHMARK_TEMPLATE (followers, 3)->Arg (0)->Arg (1);
BENCHMARK_TEMPLATE (followers, 5)->Arg (0)->Arg (1);
BENCHMARK (upsampler)->Arg (2)->Arg (4);
BENCHMARK (truePeakLimiter);
