/*
 * Turns a control's value into a short text with its unit, paired with the corner it is to show
 * in.
 */
#include "ControlMessages.h"

#include "engine/parameters/ParameterText.h"

ControlMessage knobMessage (int id, float value)
{
    const auto shown = parameterDisplayValue (id, value);
    switch (id)
    {
        case 0: return { "Frq: " + roundedNumber (shown, 0) + "hz", 1 };
        case 1:
        case 2: return { "Gain: " + roundedNumber (shown, 1) + "dB", 1 };
        case 3: return { "Amt: " + roundedNumber (shown, 0) + "%", 1 };
        case 4:
        case 5: return { "Gain: " + roundedNumber (shown, 1) + "dB", 0 };
        case 6: return { "Multi: " + roundedNumber (shown, 1) + "(x)", 0 };
        // Takes its percentage from the raw position instead of the display value: 0.256 gives
        // 25.6.
        case 7: return { "Amt: " + roundedNumber ((double) value * 100.0, 1) + "%", 0 };
        default: return { {}, 0 };
    }
}

ControlMessage ceilingMessage (double decibels)
{
    return { "Ceil: " + roundedNumber (decibels, 2) + "dB", 1 };
}
