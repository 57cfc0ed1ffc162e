/*
 * Draws loudness readings as text over a scrolling graph. The readings carry a count of pending
 * updates; the timer works it off, adding one column to the graph image for each, and repaints if
 * the panel is showing. paint() takes the text straight from the readings and stretches the image
 * over the panel. A reset clears both readings and image, and a press of the button also tells the
 * listener.
 */
#include "MeteringDisplay.h"

#include "engine/analysis/LoudnessMeter.h"
#include "ui/widgets/NumberText.h"

#include <cmath>

namespace Components::Modules
{
MeteringDisplay::MeteringDisplay (NComponent* listenerToUse, LoudnessReadings& readingsToShow)
    : NComponent (listenerToUse), readings (readingsToShow)
{
    resetGraph();
    resetButton.text = "RESET";
    addAndMakeVisible (resetButton);
    startTimer (33);
}

void MeteringDisplay::resetGraph()
{
    readings.clear();
    // The constructor gets here before the panel has a size, so the minimum of 100 gives the graph
    // a usable image from the start.
    graphImage = juce::Image (juce::Image::ARGB, std::max (getWidth(), 100), std::max (getHeight(), 100), true);
}

juce::String MeteringDisplay::formatted (float value)
{
    // Silence, or nothing measured yet, has no finite level.
    return value <= LoudnessMeter::noMeasurement ? juce::String ("-inf") : roundedNumber (value, 2);
}

void MeteringDisplay::timerCallback()
{
    if (readings.pendingUpdates.load() <= 0)
        return;
    // Counting down one by one, rather than setting zero, keeps an update that arrives during the
    // loop. Columns are added even while the panel is hidden, so the graph has no gap when it is
    // shown again.
    while (readings.pendingUpdates.load() > 0)
    {
        scrollGraph();
        --readings.pendingUpdates;
    }
    if (isShowing())
        repaint();
}

void MeteringDisplay::scrollGraph()
{
    const auto height = (double) getHeight();
    // The scale is exponential, giving loud levels more room: at a height of 130, a loudness of 0
    // lands on row 30, -36 on row 120, and silence close to the bottom.
    const auto rowOf = [height] (float loudness) { return (float) (height - std::pow (10.0, loudness / 36.0) * height / 1.3); };

    graphImage.moveImageSection (0, 0, 1, 0, graphImage.getWidth() - 1, graphImage.getHeight());
    // The move leaves the old pixels in the last column, so they are cleared before the new points
    // are set.
    const auto x = graphImage.getWidth() - 1;
    for (int y = 0; y < graphImage.getHeight(); ++y)
        graphImage.setPixelAt (x, y, juce::Colours::transparentBlack);

    const std::pair<float, juce::Colour> curves[] = { { rowOf (readings.integrated), integratedColour },
                                                       { rowOf (readings.momentary), momentaryColour },
                                                       { rowOf (readings.shortTerm), shortTermColour } };
    // Each curve is two pixels thick. Where curves meet, the later one covers the earlier, so
    // short-term ends up on top.
    for (const auto& [row, colour] : curves)
        for (const auto y : { (int) row, (int) (row + 1.0f) })
            if (y >= 0 && y < graphImage.getHeight())
                graphImage.setPixelAt (x, y, colour);
}

void MeteringDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setFont (11.0f);
    // At a width of 420 a column is 100 wide, and the four texts start at 4, 108, 212 and 316.
    const auto column = ((float) getWidth() - 20.0f) * 0.25f;
    const std::tuple<juce::Colour, const char*, float> texts[] = { { momentaryColour, "RMS: ", readings.momentary },
                                                                   { shortTermColour, "LUFS: ", readings.shortTerm },
                                                                   { integratedColour, "INT: ", readings.integrated },
                                                                   // No spread measured yet is none.
                                                                   { rangeColour, "RNG: ", std::max (readings.loudnessRange.load(), 0.0f) } };
    for (size_t i = 0; i < std::size (texts); ++i)
    {
        const auto& [colour, label, value] = texts[i];
        g.setColour (colour);
        g.drawText (label + formatted (value) + "db", (int) ((float) i * (column + 4.0f) + 4.0f), 4, (int) column, 12,
                    juce::Justification::centredLeft, true);
    }
    g.drawImage (graphImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void MeteringDisplay::resized()
{
    resetButton.setBounds (2, getHeight() - 20, 40, 18);
    // The new image starts empty, so a change of size also clears the readings and the curves so
    // far, without telling the listener.
    resetGraph();
}

void MeteringDisplay::handleComponentEvent (NComponent* source, int, void*)
{
    if (source != &resetButton)
        return;
    resetGraph();
    repaint();
    if (listener != nullptr)
        listener->handleComponentEvent (this, resetCode, nullptr);
}
}
