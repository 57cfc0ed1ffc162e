#pragma once

#include "ui/widgets/NumberText.h"

// The short texts the main screen shows while a control moves.

struct ControlMessage
{
    juce::String text;
    int corner;
};

// What knob `id` (0..7, in parameter order) says at position `value`.
ControlMessage knobMessage (int id, float value);

ControlMessage ceilingMessage (double decibels);
