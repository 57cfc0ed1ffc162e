#pragma once

#include "AnalysisSink.h"
#include "LoudnessReadings.h"
#include "SpectrumAnalyser.h"
#include "engine/analysis/LoudnessMeter.h"
#include "shared/SpinGate.h"

// What realtime mode measures of the chain's output: the spectrum, and the
// loudness as EBU R128 defines it. The meter is guarded by the gate, which
// the audio thread only tries, so a device start or RESET never makes it
// wait; the displays read the results on their own timers.
class RealtimeAnalysis : public AnalysisSink
{
public:
    RealtimeAnalysis();

    void pushAudio (const float* const* channels, int numChannels, int numSamples) noexcept override;
    void setSampleRate (double newSampleRate) override;

    // Starts the loudness measurement over (RESET). Message thread.
    void resetMeter();

    SpectrumAnalyser spectrum;
    LoudnessMeter loudnessMeter;
    LoudnessReadings readings;
    double sampleRate = 44100.0;

private:
    SpinGate busy;
};
