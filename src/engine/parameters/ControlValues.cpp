/*
 * Preset values are brought onto the grids the controls can hold: knobs through
 * quantiseKnobPosition with their table step, the ceiling by rounding to its own.
 */
#include "ControlValues.h"

#include "PresetParameters.h"

#include <algorithm>
#include <cmath>

float snapCeiling (float decibels)
{
    const auto& spec = parameterSpec (MasteringParameter::ceiling);
    const double minimum = spec.low, maximum = spec.high, interval = spec.step;
    // Steps are counted from the minimum. Were that -1 with a step of 0.01, -0.304 would lie 69.6
    // steps up, round to 70 and give -0.30.
    const auto snapped = minimum + interval * std::floor ((decibels - minimum) / interval + 0.5);
    return (float) std::clamp (snapped, minimum, maximum);
}

float knobStep (int parameterIndex)
{
    return (float) parameterSpec (parameterIndex).step;
}

ParameterSet controlParameters (const Preset& preset)
{
    auto values = presetParameters (preset);
    for (int i = MasteringParameter::lowCut; i <= MasteringParameter::loudnessRelease; ++i)
        values[(size_t) i] = quantiseKnobPosition (values[(size_t) i], knobStep (i));
    values[MasteringParameter::ceiling] = snapCeiling (values[MasteringParameter::ceiling]);
    return values;
}
