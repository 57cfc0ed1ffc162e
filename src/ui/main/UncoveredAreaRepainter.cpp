/*
 * Keeps the list of pop-ups from the previous check and reports the old area of those that have
 * since closed, hidden or moved.
 */
#include "UncoveredAreaRepainter.h"

UncoveredAreaRepainter::UncoveredAreaRepainter (std::function<void (juce::Rectangle<int>)> repaint)
    : repaintArea (std::move (repaint))
{
}

void UncoveredAreaRepainter::check (const juce::Component* window)
{
    std::vector<Popup> open;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (const auto* component = desktop.getComponent (i); component != window && component->isVisible())
            open.push_back ({ component, component->getScreenBounds() });

    // Component and area must both match, so a moved pop-up counts as gone from its old place.
    for (const auto& popup : seen)
        if (std::find (open.begin(), open.end(), popup) == open.end())
            repaintArea (popup.area);
    seen = std::move (open);
}
