/*
 * Opens plain components as desktop windows, then closes, moves and hides them, and compares the
 * areas the repainter hands to its callback at each check with the places the pop-ups left.
 */
#include "ScreenDriver.h"
#include "ui/main/UncoveredAreaRepainter.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<juce::Component> openOnDesktop (juce::Rectangle<int> area)
{
    // On the desktop these bounds are screen coordinates; set before the window exists, they let
    // it open in its final place.
    auto component = std::make_unique<juce::Component>();
    component->setBounds (area);
    component->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    component->setVisible (true);
    return component;
}
}

// Each way a pop-up stops covering the window gives back the area it covered
// once; the window itself and pop-ups that stay are never reported.
TEST (UncoveredArea, PopupsThatCloseHideOrMoveGiveBackTheirArea)
{
    std::vector<juce::Rectangle<int>> repainted;
    UncoveredAreaRepainter repainter ([&] (juce::Rectangle<int> area) { repainted.push_back (area); });

    const auto window = openOnDesktop ({ 100, 100, 600, 400 });
    auto menu = openOnDesktop ({ 150, 130, 200, 180 });
    auto dialog = openOnDesktop ({ 300, 250, 300, 90 });
    const auto staying = openOnDesktop ({ 400, 120, 100, 50 });
    repainter.check (window.get());
    EXPECT_TRUE (repainted.empty()) << "opening covers, it uncovers nothing";

    menu.reset();
    repainter.check (window.get());
    EXPECT_EQ (repainted, (std::vector<juce::Rectangle<int>> { { 150, 130, 200, 180 } }));

    repainted.clear();
    // The move and the hiding each get their own check, so two areas come back: the old place at
    // 300, 250, then the new one at 320, 260.
    dialog->setTopLeftPosition (320, 260);
    repainter.check (window.get());
    dialog->setVisible (false);
    repainter.check (window.get());
    EXPECT_EQ (repainted, (std::vector<juce::Rectangle<int>> { { 300, 250, 300, 90 }, { 320, 260, 300, 90 } }));

    repainted.clear();
    repainter.check (window.get());
    EXPECT_TRUE (repainted.empty());
}
