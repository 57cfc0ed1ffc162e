// Cost per stereo frame of the summary's measures, which read every master
// back: loudness and the true peak alone, and both together as a track's
// analysis runs them (on two threads).
#include "engine/analysis/LoudnessMeter.h"
#include "engine/analysis/TrackAnalysis.h"
#include "dsp/TruePeakMeter.h"

#include <benchmark/benchmark.h>

namespace
{
// 32768 frames, about 0.74 seconds at 44.1 kHz. The same block is fed again on each iteration, so
// a meter sees it repeated as one long signal.
constexpr int blockFrames = 1 << 15;
constexpr double rate = 44100.0;

juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> block (2, blockFrames);
    // The fixed seed gives each benchmark the same samples. One generator fills both channels in
    // turn, so left and right differ, within ±0.9.
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockFrames; ++i)
            block.setSample (c, i, 0.9f * (random.nextFloat() * 2.0f - 1.0f));
    return block;
}

void loudnessMeter (benchmark::State& state)
{
    const auto block = noiseBlock();
    LoudnessMeter meter (LoudnessMeter::GatedResults::atTheEnd);
    meter.prepare (rate);
    for ([[maybe_unused]] auto _ : state)
        meter.process (block.getArrayOfReadPointers(), 2, blockFrames);
    // Read after the loop, where the clock has stopped: the final integration is not in the
    // timing, but its use keeps the metering from being optimised away.
    benchmark::DoNotOptimize (meter.integratedNow());
    state.SetItemsProcessed (state.iterations() * blockFrames);
}

void truePeakMeter (benchmark::State& state)
{
    const auto block = noiseBlock();
    // Each meter follows one channel and keeps its own peak, so stereo needs a pair.
    TruePeakMeter left (rate), right (rate);
    for ([[maybe_unused]] auto _ : state)
    {
        left.process (block.getReadPointer (0), blockFrames);
        right.process (block.getReadPointer (1), blockFrames);
    }
    benchmark::DoNotOptimize (left.peak() + right.peak());
    state.SetItemsProcessed (state.iterations() * blockFrames);
}

void trackAnalyser (benchmark::State& state)
{
    const auto block = noiseBlock();
    TrackAnalyser analyser (rate, 2);
    for ([[maybe_unused]] auto _ : state)
        analyser.add (block, 0, blockFrames);
    benchmark::DoNotOptimize (analyser.result().truePeakDbtp);
    state.SetItemsProcessed (state.iterations() * blockFrames);
}
}

BENCHMARK (loudnessMeter);
BENCHMARK (truePeakMeter);
// Wall time, because by default only the main thread's CPU time is counted and a second thread's
// work would not show.
BENCHMARK (trackAnalyser)->UseRealTime();
