/*
 * Holds one fixed row per mastering parameter and hands out references to them. The table is built
 * at the first call and lives until the program ends, so a returned reference stays good.
 */
#include "ParameterTable.h"

#include <array>

namespace
{
using Kind = ParameterSpec::Kind;

// Rows stand in the order of MasteringParameter::Index, since a row is found by position alone.
// With the starting values, BODY LEVEL reads (0.25 - 0.5) * 8 + 0 = -2 dB and COMPRESSION (0.15 +
// 1) * 2 - 1 = 1.3x. QUALITY's 0.75 times its highest index 4 is 3, "High".
const std::array<ParameterSpec, masteringParameterCount>& table()
{
    // A label's value is worked out as (value - centre) * span + offset, in
    // that order, so that every face reads the same bits from a value.
    static const std::array<ParameterSpec, masteringParameterCount> specs { {
        { "lowCut", "LOW FREQ CUT", Kind::knob, 0.0f, 1.0f, 0.001, 0.25f, 0.0, 60.0, 0.0, 0, "hz", "Hz",
          { "0hz", "10hz", "20hz", "30hz", "40hz", "50hz", "60hz" } },
        { "lowGain", "SUB ENHANCE", Kind::knob, 0.0f, 1.0f, 0.001, 0.7f, 0.5, 12.0, 0.0, 1, "db", "dB",
          { "-6db", "-3db", "0db", "3db", "6db" } },
        { "bodyGain", "BODY LEVEL", Kind::knob, 0.0f, 1.0f, 0.001, 0.25f, 0.5, 8.0, 0.0, 1, "db", "dB",
          { "-4db", "-2db", "0db", "2db", "4db" } },
        { "clarity", "CLARITY", Kind::knob, 0.0f, 1.0f, 0.001, 0.5f, 0.5, 40.0, 0.0, 0, "%", "%",
          { "-20%", "-10%", "0%", "10%", "20%" } },
        { "brightness", "BRIGHTNESS", Kind::knob, 0.0f, 1.0f, 0.001, 0.45f, 0.5, 8.0, 0.0, 1, "db", "dB",
          { "-4db", "-2db", "0db", "2db", "4db" } },
        { "loudness", "LOUDNESS", Kind::knob, 0.0f, 1.0f, 0.001, 0.33f, 0.0, 8.0, 0.0, 1, "db", "dB",
          { "0db", "2db", "4db", "6db", "8db" } },
        { "compression", "COMPRESSION", Kind::knob, 0.0f, 1.0f, 0.001, 0.15f, -1.0, 2.0, -1.0, 1, "x", "",
          { "1.0x", "1.5x", "2.0x", "2.5x", "3.0x" } },
        { "quality", "QUALITY", Kind::choice, 0.0f, 1.0f, 0.25, 0.75f, 0.0, 1.0, 0.0, 0, "", "",
          { "Fast", "Low", "Med", "High", "Best" } },
        { "lowCutStereo", "MONO BASS FREQ", Kind::knob, 0.0f, 1.0f, 0.001, 0.75f, 0.0, 200.0, 0.0, 0, "hz", "Hz",
          { "0hz", "50", "100", "150", "200" } },
        { "loudnessRelease", "LOUDNESS RELEASE", Kind::knob, 0.0f, 1.0f, 0.001, 0.5f, 0.0, 40.0, 0.0, 0, "ms", "ms",
          { "1ms", "10ms", "20ms", "30ms", "40ms" } },
        { "ceiling", "CEILING", Kind::decibels, -6.0f, 0.0f, 0.01, -0.33f, 0.0, 1.0, 0.0, 2, "db", "dB", {} },
        { "truePeak", "TRUE PEAK", Kind::toggle, 0.0f, 1.0f, 1.0, 0.0f, 0.0, 1.0, 0.0, 0, "", "", { "off", "on" } },
    } };
    return specs;
}
}

const ParameterSpec& parameterSpec (int index)
{
    // at() throws std::out_of_range for an index past the last row; a negative one turns into a
    // huge size_t and throws as well.
    return table().at ((size_t) index);
}
