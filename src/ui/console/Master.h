#pragma once

#include "VUMeter.h"
#include "audio/VisualContext.h"

#include <memory>

namespace Components::Console
{
// The master console: a level scale between the left and right output
// bars, which show the engine's peak holders decaying by 0.69 per tick.
class Master : public NComponent
{
public:
    explicit Master (NComponent* listenerToUse);

    // Every tick of the main screen's 50 ms timer.
    void update() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    std::unique_ptr<VUMeter> leftMeter, rightMeter;
    juce::Rectangle<float> scaleArea;
    std::shared_ptr<VisualContext> visualContext;
};
}
