/*
 * Holds the titles, scale labels, starting values and steps of the mastering and option knobs.
 * Each table is built on the first call and handed out by reference, so callers share one copy.
 */
#include "MasteringKnobSpecs.h"

#include "engine/parameters/MasteringParameters.h"

const std::array<KnobSpec, masteringKnobCount>& masteringKnobSpecs()
{
    // Rows must stay in parameter order. QUALITY moves in steps of 0.25, one for each of its five
    // labels, and so starts on "High" at 0.75.
    static const std::array<KnobSpec, masteringKnobCount> specs { {
        { "LOW FREQ CUT", { "0hz", "10hz", "20hz", "30hz", "40hz", "50hz", "60hz" }, 0.25f, 0.001f },
        { "SUB ENHANCE", { "-6db", "-3db", "0db", "3db", "6db" }, 0.7f, 0.001f },
        { "BODY LEVEL", { "-4db", "-2db", "0db", "2db", "4db" }, 0.25f, 0.001f },
        { "CLARITY", { "-20%", "-10%", "0%", "10%", "20%" }, 0.5f, 0.001f },
        { "BRIGHTNESS", { "-4db", "-2db", "0db", "2db", "4db" }, 0.45f, 0.001f },
        { "LOUDNESS", { "0db", "2db", "4db", "6db", "8db" }, 0.33f, 0.001f },
        { "COMPRESSION", { "1.0x", "1.5x", "2.0x", "2.5x", "3.0x" }, 0.15f, 0.001f },
        { "QUALITY", { "Fast", "Low", "Med", "High", "Best" }, 0.75f, 0.25f },
    } };
    return specs;
}

const std::array<OptionKnobSpec, 2>& optionKnobSpecs()
{
    // These rows name their parameter, as their position doesn't give it.
    static const std::array<OptionKnobSpec, 2> specs { {
        { MasteringParameter::lowCutStereo, { "MONO BASS FREQ", { "0hz", "50", "100", "150", "200" }, 0.75f, 0.001f } },
        { MasteringParameter::loudnessRelease, { "LOUDNESS RELEASE", { "1ms", "10ms", "20ms", "30ms", "40ms" }, 0.5f, 0.001f } },
    } };
    return specs;
}
