#include "VUMeter.h"

#include <cmath>

namespace Components::Console
{
VUMeter::VUMeter (NComponent* listenerToUse) : NComponent (listenerToUse)
{
    setOpaque (true);
}

VUMeter::Bar VUMeter::barFor (float level, int height)
{
    // Levels too quiet to show draw an empty bar, so silence leaves nothing lit.
    if (! (level > 0.00001f))
        return { 0, 0 };
    const auto b = std::pow (6.0f, 20.0f * std::log10 (level) * 0.0215f);
    const auto scale = (float) height * 0.89f;
    const auto green = std::min (height, (int) (std::min (b, 1.0f) * scale));
    const auto over = std::min (height - green, (int) (std::max (b - 1.0f, 0.0f) * scale));
    return { green, over };
}

void VUMeter::update()
{
    // Only a change the bar shows is painted, so a quiet output costs nothing.
    const auto before = barFor (paintedLevel, getHeight());
    const auto after = barFor (level, getHeight());
    paintedLevel = level;
    if (before.green != after.green || before.over != after.over)
        repaint();
}

void VUMeter::paint (juce::Graphics& g)
{
    const auto bar = barFor (paintedLevel, getHeight());
    const auto top = getHeight() - bar.green - bar.over;
    g.setColour (backgroundColour);
    g.fillRect (0, 0, getWidth(), top);
    g.setColour (overColour);
    g.fillRect (0, top, getWidth(), bar.over);
    g.setColour (barColour);
    g.fillRect (0, getHeight() - bar.green, getWidth(), bar.green);
}
}
