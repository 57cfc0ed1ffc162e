/*
 * Holds fixed opaque colours shared by the main screen's code; the last is derived by darkening
 * the green accent twice, so it follows that accent.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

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
