#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's two marks, drawn for a 400 by 400 design size.
namespace Artwork
{
// The header logo: grey facets of a stylised V.
std::unique_ptr<juce::Drawable> headerLogo();

// The large mark shown before a track is loaded: a V over a waveform.
std::unique_ptr<juce::Drawable> velmoraMark();
}
