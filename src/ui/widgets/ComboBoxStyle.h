#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The program's combo boxes: white on black, and never taking the arrow keys
// (the screen's keys act whatever was clicked last; a box takes them only
// from its open list, never silently replacing its choice).
void styleComboBox (juce::ComboBox& box);
