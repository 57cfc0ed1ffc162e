#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A waveform's name at its top left and its figures at its top right, each
// on a dark backing and above the playhead and the selection, so that they
// read over any picture. Takes no clicks.
class CaptionStrip : public juce::Component
{
public:
    static constexpr int height = 18;

    CaptionStrip() { setInterceptsMouseClicks (false, false); }

    void paint (juce::Graphics& g) override;

    juce::String caption, figures;
    bool figuresWarn = false;
};
