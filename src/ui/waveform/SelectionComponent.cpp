/*
 * Keeps the selection as fractions of the width and turns them into pixels only in paint, so a
 * resize needs no update here.
 */
#include "SelectionComponent.h"

#include "shared/Diagnostics.h"

void SelectionComponent::setRange (double a, double b)
{
    // Sorted, so a drag leftwards such as (0.7, 0.2) is stored as 0.2 to 0.7 and paint gets no
    // negative width.
    start = std::min (a, b);
    end = std::max (a, b);
    writeDiagnosticLine ((juce::String (start) + " : " + juce::String (end)).toStdString());
    setVisible (true);
    repaint();
}

void SelectionComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto left = (float) start * w;
    const auto right = (float) end * w;

    g.setColour (shadeColour);
    g.fillRect (0.0f, 0.0f, left, h);
    g.fillRect (right, 0.0f, w - right, h);
    g.setColour (highlightColour);
    g.fillRect (left, 0.0f, right - left, h);
}

void SelectionComponent::mouseDown (const juce::MouseEvent&)
{
    if (onRemoveRequested)
        onRemoveRequested();
}

void SelectionComponent::mouseDrag (const juce::MouseEvent& event)
{
    // Converted to the parent's coordinates before it is passed on; without a parent the drag is
    // dropped.
    if (auto* view = getParentComponent())
        view->mouseDrag (event.getEventRelativeTo (view));
}
