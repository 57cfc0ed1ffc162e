/*
 * Keeps the knob as a position along its sweep, not as a number in the range's units. The setters
 * and dragging both pass through quantiseKnobPosition before storing it, and paint turns it into
 * an angle. setValue takes range units, but getValue returns the position.
 */
#include "VLKnob.h"

#include "shared/KnobPosition.h"

VLKnob::VLKnob (float scaleToUse) : scale (scaleToUse)
{
    // Sized from the default radius: scale 1 gives 50 x 50, and changing outerRadius later does
    // not resize it.
    const auto size = (int) (2.0f * outerRadius * scale);
    setSize (size, size);
}

void VLKnob::setRange (float newMinimum, float newMaximum, float newStep)
{
    // The stored position stays as it was, so set the range before calling setValue.
    minimum = newMinimum;
    maximum = newMaximum;
    step = newStep;
}

void VLKnob::setValue (float v)
{
    // The two ends must differ, as their distance is the divisor. In a range of -10 to 10, 5
    // becomes 0.75 before snapping.
    const auto clamped = v > maximum ? maximum : std::max (v, minimum);
    value = quantiseKnobPosition ((clamped - minimum) / (maximum - minimum), step);
    repaint();
}

void VLKnob::setNormalisedValue (float position)
{
    value = quantiseKnobPosition (position, step);
    repaint();
}

void VLKnob::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto cx = (float) (getWidth() / 2);
    const auto cy = (float) (getHeight() / 2);
    const auto r = innerRadius * scale;
    const auto inset = (outerRadius - innerRadius) * scale;

    g.setColour (rimColour);
    g.fillEllipse (0.0f, 0.0f, width, height);
    g.setColour (faceColour);
    g.fillEllipse (inset, inset, width - 2.0f * inset, height - 2.0f * inset);

    // 270 degrees, from -135 at 0 through straight up to +135 at 1.
    const auto angle = (float) ((value - 0.5) * 4.7123889803850005);
    const auto at = [&] (float distance) { return juce::Point<float> (cx + distance * std::sin (angle), cy - distance * std::cos (angle)); };
    g.setColour (pointerColour);
    g.drawLine ({ at (r * pointerStart), at (r) }, pointerThickness);
}

void VLKnob::mouseDown (const juce::MouseEvent&)
{
    dragStartValue = value;
    if (listener != nullptr)
        listener->knobDragStarted (this);
}

void VLKnob::mouseUp (const juce::MouseEvent&)
{
    if (listener != nullptr)
        listener->knobDragEnded (this);
}

void VLKnob::mouseDrag (const juce::MouseEvent& event)
{
    const auto dx = event.getDistanceFromDragStartX();
    const auto dy = event.getDistanceFromDragStartY();
    // Measured from the press, so snapping errors do not add up: from 0.5, 40 pixels up and 20
    // right give 0.8.
    value = quantiseKnobPosition ((float) (dragStartValue - dy / 200.0 + dx / 200.0), step);
    repaint();
    if (listener != nullptr)
        listener->knobValueChanged (this);
}

void VLKnob::mouseEnter (const juce::MouseEvent&)
{
    if (isEnabled())
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void VLKnob::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}
