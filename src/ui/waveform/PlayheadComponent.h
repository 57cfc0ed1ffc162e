#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The thin light-green bar at the playback position; takes no clicks.
class PlayheadComponent : public juce::Component
{
public:
    PlayheadComponent() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff88ff88)); }
};
