#pragma once

#include "MasteringParameters.h"
#include "persistence/Preset.h"
#include "shared/KnobPosition.h"

// The values the main screen's controls hold for a preset: knob positions
// snap to their step and the ceiling to its slider's 0.01 dB grid. The
// command-line tool uses the same values, so both master alike.

float snapCeiling (float decibels);

// The knobs' steps, by parameter index (quality has its five positions).
float knobStep (int parameterIndex);

ParameterSet controlParameters (const Preset& preset);
