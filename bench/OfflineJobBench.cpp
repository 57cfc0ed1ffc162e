// The whole offline job on a 4-minute stereo 44.1 kHz track, at each quality.
#include "FourMinuteTrack.h"
#include "shared/Diagnostics.h"
#include "engine/chain/OfflineMasteringChain.h"

#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace
{
// The process's highest resident size so far, which Linux gives in kilobytes. It never falls, so a
// run's figure also covers the runs before it: to measure one quality, run it alone.
double peakMemoryMegabytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

void runJob (benchmark::State& state, NetworkSettings::BandSplit split)
{
    setDiagnosticSink ({});
    ParameterSet parameters { 0.5f, 0.73f, 0.4f, 0.5f, 0.67f, 0.5f, 0.1f, 0.0f, 0.85f, 0.5f, -0.3f, 0.0f };
    // Maps positions 0 to 4 onto the parameter's 0 to 1: position 3 gives 0.75.
    parameters[MasteringParameter::quality] = (float) state.range (0) / 4.0f;

    auto processor = std::make_shared<ProcessorTypeI>();
    // The buffer, rate, peak and gain are set by hand instead of loading a file, so the timing
    // covers the job alone.
    processor->setSourceBuffer (fourMinuteTrack());
    processor->sourceSampleRate = fourMinuteTrackRate;
    processor->robustPeak = 0.5f;
    processor->normalisationGain = 1.84f;

    for ([[maybe_unused]] auto _ : state)
    {
        // Put back before each run so that every job starts from the same target rate.
        processor->targetSampleRate = 0.0;
        OfflineMasteringChain (*processor, parameters, nullptr, nullptr, split).run();
    }
    // Seconds of audio divided by seconds elapsed: a 240-second track done in 8 seconds reports
    // 30.
    state.counters["xRealtime"] = benchmark::Counter (240.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peakMB"] = peakMemoryMegabytes();
}

void offlineJob (benchmark::State& state)
{
    runJob (state, NetworkSettings::BandSplit::grouped);
}

// Takes minutes at the top qualities: run it on its own with
// --benchmark_filter=offlineJobReference.
void offlineJobReference (benchmark::State& state)
{
    // The same job and inputs as offlineJob with only the band split changed, so the gap between
    // the two is down to the split.
    runJob (state, NetworkSettings::BandSplit::direct);
}
}

// Arguments are quality positions 0 (64 taps) to 4 (1024 taps).
BENCHMARK (offlineJob)->DenseRange (0, 4)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();
BENCHMARK (offlineJobReference)->DenseRange (0, 4)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();
