#include "NumberText.h"

#include <cmath>
#include <cstdio>

juce::String roundedNumber (double value, int decimals)
{
    const auto scale = std::pow (10.0, decimals);
    // Adding 0.0 turns a rounded -0 into 0, so nothing reads "-0".
    const auto rounded = std::round (value * scale) / scale + 0.0;
    char text[32];
    std::snprintf (text, sizeof (text), "%.6g", rounded);
    return text;
}
