#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's mark, large, on the empty main screen.
class VelmoraIcon : public juce::Component
{
public:
    VelmoraIcon();

private:
    std::unique_ptr<juce::Drawable> mark;
};
