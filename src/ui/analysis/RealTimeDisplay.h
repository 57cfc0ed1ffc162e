#pragma once

#include "FFTDisplay.h"
#include "MeteringDisplay.h"
#include "audio/RealtimeAnalysis.h"

#include <memory>

namespace Components::Modules
{
// The analysis panel of realtime mode: the spectrum on the left, the
// loudness values on the right, both read from the analysis the audio
// engine feeds.
class RealTimeDisplay : public NComponent
{
public:
    RealTimeDisplay();

    void handleComponentEvent (NComponent* source, int code, void* data) override;
    void resized() override;
    void visibilityChanged() override;

    // Given to the audio engine; shared, as the engine may outlive the panel.
    const std::shared_ptr<RealtimeAnalysis> analysis = std::make_shared<RealtimeAnalysis>();
    FFTDisplay spectrum { analysis->spectrum };
    MeteringDisplay metering { this, analysis->readings };
};
}
