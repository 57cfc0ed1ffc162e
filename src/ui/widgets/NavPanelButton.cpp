/*
 * Draws an icon chosen by type and sends that same type to the listener as the event code. resized
 * turns the bounds into a centre and an icon size, and the drawing methods derive their
 * coordinates from these, so the button needs its bounds before it can paint properly. Pointer and
 * type changes raise dirty, and paint lowers it once the icon is drawn.
 */
#include "NavPanelButton.h"

namespace Components
{
NavPanelButton::NavPanelButton (NComponent* listenerToUse) : NComponent (listenerToUse) {}

void NavPanelButton::setType (int newType)
{
    // Marks the look as changed but asks for no repaint, unlike the pointer handlers.
    type = newType;
    dirty.exchange (true);
}

juce::String NavPanelButton::getTooltip()
{
    return tooltip;
}

void NavPanelButton::resized()
{
    centreX = (float) getWidth() * 0.5f;
    centreY = (float) getHeight() * 0.5f;
    // The margin comes off both sides: a ratio of 0.1 on a width of 50 leaves 40. Height plays no
    // part.
    iconSize = (1.0f - 2.0f * marginRatio) * (float) getWidth();
    dirty.exchange (true);
}

// With y growing downwards, angle 0 points straight down and a quarter turn (pi / 2) points right.
juce::Point<float> NavPanelButton::onCircle (float radius, float angle) const
{
    return { centreX + radius * std::sin (angle), centreY + radius * std::cos (angle) };
}

void NavPanelButton::paint (juce::Graphics& g)
{
    iconColour = juce::Colour (isMouseOver ? 0xFF96FFFF : 0xFF969696);
    g.setColour (iconColour);

    switch (type)
    {
        case 0: drawPlay (g); break;
        case 1:
        case 3: drawDocument (g); break;
        case 2: drawGear (g); break;
        default: break;
    }
    dirty.exchange (false);
}

// Corners at -30, 90 and 210 degrees: lower left, right and upper left. They are 120 degrees
// apart, which gives an equal-sided triangle pointing right.
void NavPanelButton::drawPlay (juce::Graphics& g) const
{
    const auto r = iconSize / 2.0f;
    juce::Path triangle;
    triangle.startNewSubPath (onCircle (r, -0.5235988f));
    triangle.lineTo (onCircle (r, 1.5707964f));
    triangle.lineTo (onCircle (r, 3.6651917f));
    triangle.closeSubPath();
    g.fillPath (triangle);
}

void NavPanelButton::drawDocument (juce::Graphics& g) const
{
    // An eighth of the icon: the page runs from -3 to 3 across and -4 to 4 down, so an icon size
    // of 40 gives a page of 30 × 40.
    const auto u = iconSize * 0.125f;
    const auto thickness = iconSize / 20.0f;
    const auto at = [this, u] (float x, float y) { return juce::Point<float> (centreX + x * u, centreY + y * u); };
    const auto line = [&] (float x0, float y0, float x1, float y1) { g.drawLine ({ at (x0, y0), at (x1, y1) }, thickness); };

    line (-3, -4, 1, -4);
    line (1, -4, 3, -2);
    line (3, -2, 3, 4);
    line (3, 4, -3, 4);
    line (-3, 4, -3, -4);

    // The folded corner, filled, under the slanted edge drawn above.
    juce::Path corner;
    corner.startNewSubPath (at (1, -4));
    corner.lineTo (at (3, -2));
    corner.lineTo (at (1, -2));
    corner.closeSubPath();
    g.fillPath (corner);
}

void NavPanelButton::drawGear (juce::Graphics& g) const
{
    // Each radius is two thirds of the one before: an icon size of 36 gives about 18, 12 and 8.
    const auto outer = iconSize * 0.5f;
    const auto inner = outer * 0.6666f;
    const auto hub = inner * 0.6666f;
    const auto thickness = iconSize / 20.0f;
    const auto line = [&] (juce::Point<float> from, juce::Point<float> to) { g.drawLine ({ from, to }, thickness); };

    constexpr float sixteenth = 0.19634955f, threeSixteenths = 0.5890486f, eighth = 0.3926991f, quarter = 0.7853982f;
    for (int tooth = 0; tooth < 8; ++tooth)
    {
        // Each tooth takes 45 degrees: 22.5 along the outer circle, a step in, 22.5 along the
        // inner one and a step out. It ends at a + 33.75 degrees, which is where the next tooth
        // begins (45 - 11.25), so the outline closes.
        const auto a = (float) tooth * quarter;
        line (onCircle (outer, a - sixteenth), onCircle (outer, a + sixteenth));
        line (onCircle (outer, a + sixteenth), onCircle (inner, a + sixteenth));
        line (onCircle (inner, a + sixteenth), onCircle (inner, a + threeSixteenths));
        line (onCircle (inner, a + threeSixteenths), onCircle (outer, a + threeSixteenths));
    }
    // The hub's circle is made of 16 straight chords of 22.5 degrees each.
    for (int segment = 0; segment < 16; ++segment)
        line (onCircle (hub, (float) segment * eighth), onCircle (hub, (float) (segment + 1) * eighth));
}

void NavPanelButton::mouseDown (const juce::MouseEvent&)
{
    if (listener != nullptr)
        listener->handleComponentEvent (this, type, nullptr);
}

void NavPanelButton::mouseEnter (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    isMouseOver = true;
    dirty.exchange (true);
    repaint();
}

void NavPanelButton::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
    isMouseOver = false;
    dirty.exchange (true);
    repaint();
}
}
