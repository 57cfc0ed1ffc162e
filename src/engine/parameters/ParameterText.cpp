#include "ParameterText.h"

#include "MasteringParameters.h"

namespace
{
juce::String number (double value, int decimals)
{
    // -0.0 reads as 0.0.
    return juce::String (std::abs (value) < 0.5 * std::pow (10.0, -decimals) ? 0.0 : value, decimals);
}
}

double parameterDisplayValue (int index, float value)
{
    const auto v = (double) value;
    switch (index)
    {
        case MasteringParameter::lowCut: return v * 60.0;
        case MasteringParameter::lowGain: return (v - 0.5) * 12.0;
        case MasteringParameter::bodyGain:
        case MasteringParameter::brightness: return (v - 0.5) * 8.0;
        case MasteringParameter::clarity: return (v - 0.5) * 40.0;
        case MasteringParameter::loudness: return v * 8.0;
        case MasteringParameter::compression: return (v + 1.0) * 2.0 - 1.0;
        case MasteringParameter::lowCutStereo: return v * 200.0;
        case MasteringParameter::loudnessRelease: return v * 40.0;
        default: return v;
    }
}

juce::String parameterText (int index, float value)
{
    const auto shown = parameterDisplayValue (index, value);
    switch (index)
    {
        case MasteringParameter::lowCut:
        case MasteringParameter::lowCutStereo: return number (shown, 0) + "hz";
        case MasteringParameter::lowGain:
        case MasteringParameter::bodyGain:
        case MasteringParameter::brightness:
        case MasteringParameter::loudness: return number (shown, 1) + "db";
        case MasteringParameter::clarity: return number (shown, 0) + "%";
        case MasteringParameter::compression: return number (shown, 1) + "x";
        case MasteringParameter::quality:
        {
            static const char* const names[] = { "Fast", "Low", "Med", "High", "Best" };
            return names[juce::jlimit (0, 4, juce::roundToInt (shown * 4.0))];
        }
        case MasteringParameter::loudnessRelease: return number (shown, 0) + "ms";
        case MasteringParameter::ceiling: return number (shown, 2) + "db";
        case MasteringParameter::truePeak: return shown > 0.5 ? "on" : "off";
        default: return number (shown, 3);
    }
}
