#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

namespace MainSceneColours
{
inline const juce::Colour background { 0xFF2E3138 };
inline const juce::Colour header { 0xFF222328 };
inline const juce::Colour logoBack { 0xFFEB5018 };
inline const juce::Colour panel { 0xFF454954 };
inline const juce::Colour accentGreen { 0xFF91BF16 };
inline const juce::Colour saveFill { 0xFFBA60C0 };
inline const juce::Colour truePeakOff = accentGreen.darker (0.4f).darker (0.4f);
}

// The screen's ground, the app's and the plugin's alike: the header, the
// logo's block in it, the panels, all on the background.
inline void paintScreenGround (juce::Graphics& g, juce::Rectangle<int> header, juce::Rectangle<int> logoBlock,
                               std::initializer_list<juce::Rectangle<int>> panels)
{
    g.fillAll (MainSceneColours::background);
    g.setColour (MainSceneColours::header);
    g.fillRect (header);
    g.setColour (MainSceneColours::logoBack);
    g.fillRect (logoBlock);
    g.setColour (MainSceneColours::panel);
    for (const auto& panel : panels)
        g.fillRect (panel);
}
