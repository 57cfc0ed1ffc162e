/*
 * A stored value becomes its shown value by one linear formula from the parameter's table entry,
 * then a choice label, a toggle label or a number with its unit. The host's text falls back to the
 * knob's text where the entry has no host unit.
 */
#include "ParameterText.h"

#include "shared/ParameterTable.h"

namespace
{
// With one decimal the limit is 0.05, so -0.04 is written as 0.0.
juce::String number (double value, int decimals)
{
    // -0.0 reads as 0.0.
    return juce::String (std::abs (value) < 0.5 * std::pow (10.0, -decimals) ? 0.0 : value, decimals);
}
}

double parameterDisplayValue (int index, float value)
{
    const auto& spec = parameterSpec (index);
    return ((double) value - spec.centre) * spec.span + spec.offset;
}

juce::String parameterText (int index, float value)
{
    const auto& spec = parameterSpec (index);
    const auto shown = parameterDisplayValue (index, value);
    switch (spec.kind)
    {
        case ParameterSpec::Kind::choice:
        {
            // With a last choice of 4, a shown value of 0.5 picks label 2; the limit keeps
            // out-of-range values on a real label.
            const auto last = spec.lastChoice();
            return spec.labels[(size_t) juce::jlimit (0, last, juce::roundToInt (shown * last))];
        }
        case ParameterSpec::Kind::toggle: return spec.labels[shown > 0.5 ? 1 : 0];
        case ParameterSpec::Kind::knob:
        case ParameterSpec::Kind::decibels: break;
    }
    return number (shown, spec.decimals) + spec.labelUnit;
}

juce::String parameterHostText (int index, float value)
{
    const auto& spec = parameterSpec (index);
    if (*spec.hostUnit == 0)
        return parameterText (index, value);
    return number (parameterDisplayValue (index, value), spec.decimals) + " " + spec.hostUnit;
}
