/*
 * Checks the texts that controls show when they are moved, and how the numbers in them are
 * rounded.
 */
#include "ui/main/ControlMessages.h"

#include <gtest/gtest.h>

TEST (ControlMessages, EachKnobSaysItsValueInItsCorner)
{
    // Knobs 0 to 3 answer in corner 1 and knobs 4 to 7 in corner 0. Knob 5 scales by 8, so 0.33
    // gives 2.64 and shows 2.6.
    const struct
    {
        int knob;
        float value;
        const char* text;
        int corner;
    } cases[] = {
        { 0, 0.25f, "Frq: 15hz", 1 },       { 1, 0.7f, "Gain: 2.4dB", 1 },    { 2, 0.25f, "Gain: -2dB", 1 },
        { 3, 0.5f, "Amt: 0%", 1 },          { 4, 0.45f, "Gain: -0.4dB", 0 },  { 5, 0.33f, "Gain: 2.6dB", 0 },
        { 6, 0.15f, "Multi: 1.3(x)", 0 },   { 7, 0.75f, "Amt: 75%", 0 },      { 4, 0.5f, "Gain: 0dB", 0 },
    };
    for (const auto& c : cases)
    {
        const auto message = knobMessage (c.knob, c.value);
        EXPECT_EQ (message.text, c.text) << "knob " << c.knob << " at " << c.value;
        EXPECT_EQ (message.corner, c.corner) << "knob " << c.knob;
    }
}

TEST (ControlMessages, NumbersRoundHalfAwayFromZeroAndDropTrailingZeros)
{
    // 2.25 is exact in binary, so this is a true tie. -0.04 must lose its sign along with its
    // decimals.
    EXPECT_EQ (roundedNumber (2.25, 1), "2.3");
    EXPECT_EQ (roundedNumber (-2.25, 1), "-2.3");
    EXPECT_EQ (roundedNumber (-0.04, 1), "0");
    EXPECT_EQ (roundedNumber (3.0, 2), "3");
    EXPECT_EQ (ceilingMessage (-0.3).text, "Ceil: -0.3dB");
}
