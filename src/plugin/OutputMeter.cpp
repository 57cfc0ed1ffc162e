/*
 * Turns the peaks handed over by the processor into a bar that jumps up at once and sinks slowly.
 * A 30 Hz timer takes a peak, keeps the louder of it and the old value less one step, and stores
 * that for painting, which does no measuring itself.
 */
#include "OutputMeter.h"

#include "ui/widgets/MainSceneColours.h"

namespace
{
constexpr float floorDb = -48.0f;
// A meter falls at this pace, as the eye follows it.
constexpr float fallDbPerTick = 1.5f;
}

OutputMeter::OutputMeter (std::function<float()> peakSource) : takePeak (std::move (peakSource))
{
    startTimerHz (30);
}

void OutputMeter::timerCallback()
{
    const auto peakDb = juce::Decibels::gainToDecibels (takePeak(), -100.0f);
    const auto next = std::max (peakDb, shownDb - fallDbPerTick);
    // In lasting silence the fall ends at -100 dB, where the difference is zero and repainting
    // stops.
    if (std::abs (next - shownDb) < 0.05f)
        return;
    shownDb = next;
    repaint();
}

void OutputMeter::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colours::black);
    g.fillRect (area);
    // Maps -48 to 0 dB onto 0 to 1: -12 dB gives 36 / 48, three quarters of the bar.
    const auto share = juce::jlimit (0.0f, 1.0f, (shownDb - floorDb) / -floorDb);
    g.setColour (shownDb > -0.1f ? juce::Colour (0xFFFF4444) : MainSceneColours::accentGreen);
    g.fillRect (area.reduced (2.0f).withWidth ((area.getWidth() - 4.0f) * share));
    g.setColour (juce::Colours::white);
    g.setFont (11.0f);
    g.drawText ("OUT " + (shownDb > -99.0f ? juce::String (shownDb, 1) + " db" : juce::String ("-inf")), area.reduced (6.0f, 0.0f),
                juce::Justification::centredRight);
}
