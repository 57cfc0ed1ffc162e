/*
 * Draws a ringed X over an optional hover disc, repaints when the pointer enters or leaves, and
 * passes each mouse-down to the listener if one is set.
 */
#include "VLCloseButton.h"

void VLCloseButton::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto t = width * thicknessRatio;
    const auto cx = (float) (getWidth() / 2);
    const auto cy = (float) (getHeight() / 2);

    if (isMouseOver)
    {
        g.setColour (hoverColour);
        g.fillEllipse (0.0f, 0.0f, width, height);
    }

    g.setColour (lineColour);
    // The stroke is centred on the outline, so insetting by half its thickness keeps the ring
    // within the bounds.
    g.drawEllipse (t / 2.0f, t / 2.0f, width - t, height - t, t);
    g.drawLine (cx - cx / 2.0f, cy - cy / 2.0f, cx + cx / 2.0f, cy + cy / 2.0f, t);
    g.drawLine (cx + cx / 2.0f, cy - cy / 2.0f, cx - cx / 2.0f, cy + cy / 2.0f, t);
}

void VLCloseButton::resized()
{
    repaint();
}

void VLCloseButton::mouseDown (const juce::MouseEvent&)
{
    if (listener != nullptr)
        listener->closeButtonClicked (this);
}

void VLCloseButton::mouseEnter (const juce::MouseEvent&)
{
    isMouseOver = true;
    repaint();
}

void VLCloseButton::mouseExit (const juce::MouseEvent&)
{
    isMouseOver = false;
    repaint();
}
