#include "FourMinuteTrack.h"
#include "ui/waveform/WaveformPicture.h"

#include <benchmark/benchmark.h>

// The waveform view's worker on a four-minute stereo track at the main
// screen's view size: from the first sample to the finished picture.
void drawFourMinuteWaveform (benchmark::State& state)
{
    const auto track = fourMinuteTrack();
    const std::atomic<bool> stop { false };
    for ([[maybe_unused]] auto _ : state)
    {
        juce::Image shown;
        drawWaveform (*track, 866, 120, fourMinuteTrackRate, stop, [&shown] (juce::Image picture) { shown = std::move (picture); });
        benchmark::DoNotOptimize (shown);
    }
}
BENCHMARK (drawFourMinuteWaveform)->Unit (benchmark::kMillisecond);
