#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Finds the screen areas that pop-ups (menus, dialogs, message boxes) leave
// when they close or move. Without a compositing window manager the window
// underneath must redraw them itself, and the X server's request to do so
// does not always reach it; `repaintArea` is called for each such area.
class UncoveredAreaRepainter
{
public:
    explicit UncoveredAreaRepainter (std::function<void (juce::Rectangle<int> screenArea)> repaintArea);

    // Compares the pop-ups open now with those seen at the previous call;
    // called from a timer. `window` is the program's own window, never a pop-up.
    void check (const juce::Component* window);

private:
    struct Popup
    {
        const juce::Component* component; // compared, never dereferenced
        juce::Rectangle<int> area;
        bool operator== (const Popup& other) const { return component == other.component && area == other.area; }
    };

    std::function<void (juce::Rectangle<int>)> repaintArea;
    std::vector<Popup> seen;
};
