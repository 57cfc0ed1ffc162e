#include "ControlMessages.h"

ControlMessage knobMessage (int id, float value)
{
    const auto v = (double) value;
    switch (id)
    {
        case 0: return { "Frq: " + roundedNumber (v * 60.0, 0) + "hz", 1 };
        case 1: return { "Gain: " + roundedNumber ((v - 0.5) * 12.0, 1) + "dB", 1 };
        case 2: return { "Gain: " + roundedNumber ((v - 0.5) * 8.0, 1) + "dB", 1 };
        case 3: return { "Amt: " + roundedNumber ((v - 0.5) * 40.0, 0) + "%", 1 };
        case 4: return { "Gain: " + roundedNumber ((v - 0.5) * 8.0, 1) + "dB", 0 };
        case 5: return { "Gain: " + roundedNumber (v * 8.0, 1) + "dB", 0 };
        case 6: return { "Multi: " + roundedNumber ((v + 1.0) * 2.0 - 1.0, 1) + "(x)", 0 };
        case 7: return { "Amt: " + roundedNumber (v * 100.0, 1) + "%", 0 };
        default: return { {}, 0 };
    }
}

ControlMessage ceilingMessage (double decibels)
{
    return { "Ceil: " + roundedNumber (decibels, 2) + "dB", 1 };
}
