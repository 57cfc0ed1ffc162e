#pragma once

#include <juce_core/juce_core.h>

// A mastering parameter's value in its knob labels' units: hertz, dB, per
// cent, times, milliseconds (QUALITY and TRUE PEAK as stored).
double parameterDisplayValue (int index, float value);

// A mastering parameter's value as its knob's labels read it: "30hz",
// "3.0db", "2.0x", "Med", "-0.30db", "on".
juce::String parameterText (int index, float value);

// The same as a host lists it, its unit set apart: "3.0 dB", "30 Hz".
juce::String parameterHostText (int index, float value);
