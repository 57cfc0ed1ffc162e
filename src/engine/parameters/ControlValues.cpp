#include "ControlValues.h"

#include "PresetParameters.h"

#include <algorithm>
#include <cmath>

float snapCeiling (float decibels)
{
    constexpr double minimum = -6.0, maximum = 0.0, interval = 0.01;
    const auto snapped = minimum + interval * std::floor ((decibels - minimum) / interval + 0.5);
    return (float) std::clamp (snapped, minimum, maximum);
}

float knobStep (int parameterIndex)
{
    return parameterIndex == MasteringParameter::quality ? 0.25f : 0.001f;
}

ParameterSet controlParameters (const Preset& preset)
{
    auto values = presetParameters (preset);
    for (int i = MasteringParameter::lowCut; i <= MasteringParameter::loudnessRelease; ++i)
        values[(size_t) i] = quantiseKnobPosition (values[(size_t) i], knobStep (i));
    values[MasteringParameter::ceiling] = snapCeiling (values[MasteringParameter::ceiling]);
    return values;
}
