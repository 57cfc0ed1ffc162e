#pragma once

#include <juce_core/juce_core.h>

// Why no reader took `file`, from what its first bytes say it is: a format
// this program does not read (Ogg, MP4, A-law WAV, …), a damaged file of
// one it does, or nothing recognisable.
juce::String whyAudioIsUnreadable (const juce::File& file);
