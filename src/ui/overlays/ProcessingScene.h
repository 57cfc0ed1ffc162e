#pragma once

#include "engine/processor/IProcessor.h"
#include "ui/widgets/NButton.h"

// The translucent sheet over the whole screen while a job runs: the stage's
// name, a bar for the stage and one for the whole job, and CANCEL. Covers
// everything beneath it, so no click reaches the screen meanwhile.
class ProcessingScene : public NComponent
{
public:
    ProcessingScene();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleComponentEvent (NComponent* source, int code, void* data) override;

    // Where the text and the bars are drawn, for repainting just them.
    static juce::Rectangle<int> progressArea() { return { 300, 170, 200, 45 }; }

    juce::Colour backgroundColour { 0xDD272B2E };
    std::shared_ptr<IProcessor> processor;
    Components::NButton cancelButton { this };
};
