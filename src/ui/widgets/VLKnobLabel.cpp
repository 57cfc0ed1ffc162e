/*
 * Lays a caption and choice texts around a knob, in a component that overlaps the knob with a
 * margin on each side. attachToKnob comes first, as it supplies the knob that the geometry is
 * computed from. paint copes with a missing knob or choice list, but choiceArea needs both.
 */
#include "VLKnobLabel.h"

VLKnobLabel::VLKnobLabel()
{
    setInterceptsMouseClicks (false, false);
}

void VLKnobLabel::attachToKnob (VLKnob& knobToDecorate)
{
    knob = &knobToDecorate;
    setSize (knob->getWidth() + 2 * margin, knob->getHeight() + 2 * margin);
    // Needed as well as the move in resized, which setSize does not trigger when the size is
    // unchanged.
    setTopLeftPosition (knob->getX() - margin, knob->getY() - margin);
}

void VLKnobLabel::resized()
{
    if (knob != nullptr)
        setTopLeftPosition (knob->getX() - margin, knob->getY() - margin);
    repaint();
}

void VLKnobLabel::paint (juce::Graphics& g)
{
    if (knob == nullptr)
        return;

    g.setColour (titleColour);
    g.setFont (titleFontHeight);
    // The strip starts at the knob's lower edge: a 50-high knob with margin 25 puts it from 75 to
    // 100.
    g.drawText (juce::String (title), juce::Rectangle<float> (0.0f, (float) (knob->getHeight() + margin), (float) getWidth(), (float) margin),
                juce::Justification::centredBottom, true);

    if (choices == nullptr)
        return;

    g.setColour (choiceColour);
    g.setFont (choiceFontHeight);
    for (int i = 0; i < (int) choices->size(); ++i)
    {
        const auto angle = choiceAngle (i);
        const auto justification = angle < 0.0f ? juce::Justification::right
                                 : angle > 0.0f ? juce::Justification::left
                                                : juce::Justification::centred;
        g.drawText (juce::String ((*choices)[(size_t) i]), choiceArea (i), justification, true);
    }
}

float VLKnobLabel::choiceAngle (int index) const
{
    // Spread over the knob's 270-degree sweep, first at -135, last at +135.
    const auto count = (int) choices->size();
    // Three choices give -135, 0 and +135 degrees; a single one sits at the top, which also avoids
    // dividing by zero.
    return count < 2 ? 0.0f : (float) ((index * (1.0 / (count - 1)) - 0.5) * 4.71238899230957f);
}

juce::Rectangle<int> VLKnobLabel::choiceArea (int index) const
{
    const auto angle = choiceAngle (index);
    const auto radius = (int) ((float) (knob->getWidth() / 2) + choiceRadiusOffset);
    const auto x = (int) (radius * std::sin (angle) + getWidth() / 2 - 10);
    const auto y = (int) (getHeight() / 2 - radius * std::cos (angle) - 10);
    const auto textWidth = juce::Font (choiceFontHeight).getStringWidth (juce::String ((*choices)[(size_t) index])) + 2;
    // A 30-wide text adds 10 to the box; at the top it then starts 5 further left to stay centred.
    const auto extra = std::max (0, textWidth - 20);
    // Right of the knob a text grows rightwards, left of it leftwards, above it both ways.
    const auto left = angle > 0.0f ? x : angle < 0.0f ? x - extra : x - extra / 2;
    return { left, y, 20 + extra, 20 };
}
