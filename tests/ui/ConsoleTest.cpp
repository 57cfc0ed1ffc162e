/*
 * Checks the level meters: how many pixels a bar fills for a given level, and how the console
 * takes peaks from the visual context on update and lets them fall.
 */
#include "ui/console/Master.h"

#include <gtest/gtest.h>

using Components::Console::Master;
using Components::Console::VUMeter;

TEST (VUMeter, BarHeightsFollowTheLevel)
{
    // 0 dBFS fills 377 of the 424 pixels, and the orange part can add 47 at most, since 377 + 47 =
    // 424.
    const struct
    {
        const char* what;
        float level;
        int green, over;
    } cases[] = {
        { "0 dBFS fills 89 %", 1.0f, 377, 0 },
        { "-6 dBFS", 0.5f, 299, 0 },
        { "+3 dBFS adds the orange part", 1.4125f, 377, 46 },
        { "+6 dBFS stops at the top", 2.0f, 377, 47 },
        { "silence is empty", 0.0f, 0, 0 },
        { "below the floor is empty", 0.000009f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto bar = VUMeter::barFor (c.level, 424);
        EXPECT_EQ (bar.green, c.green) << c.what;
        EXPECT_EQ (bar.over, c.over) << c.what;
    }
}

TEST (Master, ShowsEitherSignsPeakAndLetsItFall)
{
    Master console (nullptr);
    console.setBounds (0, 0, 140, 464);
    EXPECT_EQ (console.leftMeter->getBounds(), juce::Rectangle<int> (20, 20, 2, 424));
    EXPECT_EQ (console.rightMeter->getBounds(), juce::Rectangle<int> (118, 20, 2, 424));

    console.visualContext = std::make_shared<VisualContext> (44100.0);
    console.visualContext->levels[0].max = 0.2f;
    console.visualContext->levels[0].min = -0.9f;
    console.update();
    EXPECT_FLOAT_EQ (console.leftMeter->level, 0.9f) << "a negative peak counts";

    // No new peak is set before this tick, so the level drops to 0.69 of itself: 0.9 becomes
    // 0.621.
    console.update();
    EXPECT_FLOAT_EQ (console.leftMeter->level, 0.9f * 0.69f);
    // Forty more ticks leave about 0.0000002, far under the 0.000009 that already draws an empty
    // bar.
    for (int tick = 0; tick < 40; ++tick)
        console.update();
    EXPECT_EQ (VUMeter::barFor (console.leftMeter->paintedLevel, 424).green, 0) << "the bar falls to empty";
}
