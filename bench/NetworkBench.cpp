// The mastering network on one thread, the offline job's way: 30 seconds of
// the benchmarks' track through the band split, the band compressors, the
// mid/side stage and the output section, at 1, 2 and 4 times the rate of
// the dynamics. Reports nanoseconds per stereo frame.
#include "FourMinuteTrack.h"
#include "engine/chain/MasteringNetwork.h"

#include <benchmark/benchmark.h>

namespace
{
void masteringNetwork (benchmark::State& state)
{
    const ParameterSet parameters { 0.5f, 0.73f, 0.4f, 0.5f, 0.67f, 0.5f, 0.1f, 0.0f, 0.85f, 0.5f, -0.3f, 0.0f };
    auto settings = NetworkSettings::offline (fourMinuteTrackRate, 512);
    settings.maxBlockFrames = 16384;
    settings.oversampling = (int) state.range (0);
    MasteringNetwork network;
    network.setUp (parameters, settings);

    constexpr auto frames = (int) fourMinuteTrackRate * 30;
    juce::AudioBuffer<float> source (2, frames), track (2, frames);
    for (int c = 0; c < 2; ++c)
        source.copyFrom (c, 0, *fourMinuteTrack(), c, 0, frames);
    // As loud as the job's normalisation makes it.
    source.applyGain (1.84f);
    for ([[maybe_unused]] auto _ : state)
    {
        track.makeCopyOf (source, true);
        network.processBlock (track.getWritePointer (0), track.getWritePointer (1), frames);
    }
    state.counters["nsPerFrame"] = benchmark::Counter ((double) frames * (double) state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

BENCHMARK (masteringNetwork)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
