/*
 * Feeds two level bars and paints the decibel scale between them. Each update() takes the peaks
 * from the visual context, if one is set, hands them to the meters and lets these decide whether
 * to repaint. resized() lays out the bars and the scale area that paint() draws in.
 */
#include "Master.h"

namespace Components::Console
{
namespace
{
// The peak of either sign: a negative over counts as much as a positive one.
float takePeak (VisualContext::Level& level)
{
    // With max 0.5 and min -0.8 the peak is 0.8, and 0.345 and -0.552 stay behind. Each call
    // decays the holders, so a second reader would make the bars fall faster.
    const auto peak = std::max (level.max.load(), -level.min.load());
    level.max = level.max.load() * 0.69f;
    level.min = level.min.load() * 0.69f;
    return peak;
}
}

Master::Master (NComponent* listenerToUse)
    : NComponent (listenerToUse),
      leftMeter (std::make_unique<VUMeter> (this)),
      rightMeter (std::make_unique<VUMeter> (this))
{
    setOpaque (true);
    addAndMakeVisible (*leftMeter);
    addAndMakeVisible (*rightMeter);
}

void Master::update()
{
    if (visualContext != nullptr)
    {
        leftMeter->level = takePeak (visualContext->levels[0]);
        rightMeter->level = takePeak (visualContext->levels[1]);
    }
    leftMeter->update();
    rightMeter->update();
}

void Master::resized()
{
    const auto aw = std::max (0, getWidth() - 40);
    const auto ah = std::max (0, getHeight() - 40);
    // The left bar is served first when space is short: 3 pixels give it 2 and the right bar 1.
    const auto lw = std::min (2, aw);
    const auto rw = std::min (2, aw - lw);
    leftMeter->setBounds (20, 20, lw, ah);
    rightMeter->setBounds (20 + aw - rw, 20, rw, ah);
    scaleArea = { (float) (20 + lw), 20.0f, (float) (aw - lw - rw), (float) ah };
    dirty.exchange (true);
}

void Master::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff454954));
    g.setFont (11.0f);

    const auto x0 = scaleArea.getX() + 12.0f;
    const auto e = std::max (0.0f, scaleArea.getWidth() - 24.0f);
    const auto f = std::max (0.0f, scaleArea.getHeight());
    const int marks[] = { 3, 0, -3, -6, -12, -24, -48, -64, -200 };
    for (const auto mark : marks)
    {
        // At a height of 440, f is 400, so the 0 mark lands at 67 and -200 at about 419, close
        // enough to the bottom to stand for silence.
        const auto y = (float) (f - (std::pow (6.0f, (float) mark * 0.0215f) * 0.8 * getHeight() - 19.0));
        g.setColour (juce::Colour (0xff808080));
        g.drawLine (x0, y, x0 + 12.0f, y);
        g.drawLine (x0 + e - 12.0f, y, x0 + e, y);
        if (mark == -64)
            continue;
        g.setColour (juce::Colour (0xffffffff));
        g.drawText (mark == -200 ? juce::String ("-inf") : juce::String ((double) mark, 1),
                    juce::Rectangle<float> (x0 + 12.0f, y - 6.0f, e - 24.0f, 10.0f), juce::Justification::centred, true);
    }
    dirty.exchange (false);
}
}
