#pragma once

#include <juce_core/juce_core.h>

// A value rounded to `decimals` (halves away from zero) and written in its
// shortest form, at most six significant digits: 2.6, 15, -1.5, -300.
juce::String roundedNumber (double value, int decimals);
