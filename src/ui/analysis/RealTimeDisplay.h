#pragma once

#include "FFTDisplay.h"
#include "MeteringDisplay.h"
#include "audio/AnalysisSink.h"
#include "engine/analysis/LoudnessMeter.h"
#include "shared/SpinGate.h"

namespace Components::Modules
{
// The analysis panel of realtime mode: the spectrum on the left, the
// loudness values on the right. The audio engine pushes each block the
// realtime chain produced; the meter is guarded by the gate, which the
// audio thread only tries, so a device start or RESET never makes it wait.
class RealTimeDisplay : public NComponent,
                        public AnalysisSink
{
public:
    RealTimeDisplay();

    void pushAudio (const float* const* channels, int numChannels, int numSamples) noexcept override;
    void setSampleRate (double newSampleRate) override;

    void handleComponentEvent (NComponent* source, int code, void* data) override;
    void resized() override;
    void visibilityChanged() override;

    FFTDisplay spectrum;
    MeteringDisplay metering { this };
    LoudnessMeter loudnessMeter;
    double sampleRate = 44100.0;

private:
    SpinGate busy;
};
}
