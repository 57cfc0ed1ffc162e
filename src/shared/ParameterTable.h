#pragma once

#include <string>
#include <vector>

// The twelve mastering parameters as every face names, shows and stores
// them. The knobs, the options screen, the plugin's parameters, the tool's
// --set and the presets file all read this one table.
namespace MasteringParameter
{
enum Index : int
{
    lowCut,
    lowGain,
    bodyGain,
    clarity,
    brightness,
    loudness,
    compression,
    quality,
    lowCutStereo,
    loudnessRelease,
    ceiling,
    truePeak,
    count
};
}

inline constexpr int masteringParameterCount = MasteringParameter::count;

// The main screen's eight knobs set the first eight parameters, in order;
// the options screen's two knobs set these.
inline constexpr int masteringKnobCount = 8;
inline constexpr MasteringParameter::Index optionKnobParameters[] = { MasteringParameter::lowCutStereo,
                                                                      MasteringParameter::loudnessRelease };

struct ParameterSpec
{
    // A knob's position, QUALITY's five choices, the ceiling in decibels, the
    // true-peak switch.
    enum class Kind
    {
        knob,
        choice,
        decibels,
        toggle
    };

    // Stored in presets and projects and typed after --set: never renamed.
    const char* name;
    // On its knob, the options screen and in a host.
    const char* title;
    Kind kind;
    // The range of the value the chains read, and its control's step.
    float low, high;
    double step;
    // Where a knob starts before a preset moves it.
    float initial;
    // The value in its labels' unit is (value - centre) * span + offset,
    // written with `decimals` decimals and `labelUnit` on a knob ("3.0db"),
    // and with a space and `hostUnit` in a host ("3.0 dB").
    double centre, span, offset;
    int decimals;
    const char* labelUnit;
    const char* hostUnit;
    // Beside a knob, or the names of the choices.
    std::vector<std::string> labels;

    // A choice's highest index: its value times this is the choice made.
    int lastChoice() const { return (int) labels.size() - 1; }
};

const ParameterSpec& parameterSpec (int index);
