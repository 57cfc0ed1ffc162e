#pragma once

#include <juce_core/juce_core.h>

// The short texts the main screen shows while a control moves.

// A value rounded to `decimals` (halves away from zero) and written in its
// shortest form: 2.6, 15, -1.5.
juce::String roundedNumber (double value, int decimals);

struct ControlMessage
{
    juce::String text;
    int corner;
};

// What knob `id` (0..7, in parameter order) says at position `value`.
ControlMessage knobMessage (int id, float value);

ControlMessage ceilingMessage (double decibels);
