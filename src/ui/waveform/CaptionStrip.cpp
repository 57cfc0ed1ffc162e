#include "CaptionStrip.h"

namespace
{
constexpr float fontHeight = 12.0f;
constexpr int padding = 4;

// The text on a backing just wide enough for it (at most `limit`), from
// `x` (its left edge, or its right edge when `fromRight`). Gives its width.
int drawBacked (juce::Graphics& g, const juce::String& text, int x, bool fromRight, int limit, juce::Colour colour)
{
    if (text.isEmpty() || limit <= 2 * padding)
        return 0;
    const juce::Font font (fontHeight);
    const auto width = std::min (limit, juce::roundToInt (font.getStringWidthFloat (text)) + 2 * padding);
    const juce::Rectangle<int> box (fromRight ? x - width : x, 0, width, CaptionStrip::height);
    g.setColour (juce::Colours::black);
    g.fillRect (box);
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, box.reduced (padding, 0), fromRight ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
    return width;
}
}

void CaptionStrip::paint (juce::Graphics& g)
{
    // The name may take up to half the width; the figures take what is left.
    const auto nameWidth = drawBacked (g, caption, 0, false, getWidth() / 2, juce::Colours::white);
    drawBacked (g, figures, getWidth(), true, getWidth() - nameWidth - 6, figuresWarn ? juce::Colour (0xFFFFB347) : juce::Colours::white);
}
