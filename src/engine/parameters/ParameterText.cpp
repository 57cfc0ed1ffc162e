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

juce::String parameterText (int index, float value)
{
    const auto v = (double) value;
    switch (index)
    {
        case MasteringParameter::lowCut: return number (v * 60.0, 0) + "hz";
        case MasteringParameter::lowGain: return number ((v - 0.5) * 12.0, 1) + "db";
        case MasteringParameter::bodyGain:
        case MasteringParameter::brightness: return number ((v - 0.5) * 8.0, 1) + "db";
        case MasteringParameter::clarity: return number ((v - 0.5) * 40.0, 0) + "%";
        case MasteringParameter::loudness: return number (v * 8.0, 1) + "db";
        case MasteringParameter::compression: return number (v * 2.0 + 1.0, 1) + "x";
        case MasteringParameter::quality:
        {
            static const char* const names[] = { "Fast", "Low", "Med", "High", "Best" };
            return names[juce::jlimit (0, 4, juce::roundToInt (v * 4.0))];
        }
        case MasteringParameter::lowCutStereo: return number (v * 200.0, 0) + "hz";
        case MasteringParameter::loudnessRelease: return number (v * 40.0, 0) + "ms";
        case MasteringParameter::ceiling: return number (v, 2) + "db";
        case MasteringParameter::truePeak: return v > 0.5 ? "on" : "off";
        default: return number (v, 3);
    }
}
