/*
 * Shows a running job's stage name and two progress bars, reading the processor's current values
 * afresh at each paint, and hands a CANCEL click to that processor. Without a processor only the
 * sheet is drawn and CANCEL does nothing.
 */
#include "ProcessingScene.h"

#include <cmath>

namespace
{
void drawBar (juce::Graphics& g, int y, float share)
{
    g.setColour (juce::Colour (0xFF000000));
    g.fillRect (300, y, 200, 5);
    g.setColour (juce::Colour (0xFF0066FF));
    // A share above 1 is capped so the bar never outgrows its 200 pixel track; 0.5 fills 100.
    g.fillRect (300, y, (int) std::lround (std::min (share, 1.0f) * 200.0), 5);
}
}

ProcessingScene::ProcessingScene()
{
    cancelButton.text = "CANCEL";
    addAndMakeVisible (cancelButton);
}

void ProcessingScene::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    if (processor == nullptr)
        return;

    g.setColour (juce::Colour (0xFFFFFFFF));
    g.setFont (11.0f);
    // A target loudness may master the track more than once.
    const auto pass = processor->loudnessPass.load();
    const auto stage = juce::String (processor->stageName.get()) + (pass > 1 ? "  (pass " + juce::String (pass) + ")" : juce::String());
    g.drawText (stage, juce::Rectangle<float> (300.0f, 170.0f, 300.0f, 15.0f), juce::Justification::topLeft, true);

    drawBar (g, 192, processor->stageProgress.load());
    const auto count = (float) processor->stageCount.load();
    // Finished stages plus the current one's part: index 2 of 4 at fraction 0.5 gives 0.5 + 0.125,
    // so 125 pixels.
    drawBar (g, 205, (float) processor->stageIndex.load() / count + processor->stageFraction.load() / count);
}

void ProcessingScene::resized()
{
    cancelButton.setBounds (300, 220, 48, 18);
}

void ProcessingScene::handleComponentEvent (NComponent* source, int, void*)
{
    if (source == &cancelButton && processor != nullptr)
        processor->cancel();
}
