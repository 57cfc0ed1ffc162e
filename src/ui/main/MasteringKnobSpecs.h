#pragma once

#include <array>
#include <string>
#include <vector>

// The eight mastering knobs as every front end shows them, in parameter
// order: knob i sets mastering parameter i.
struct KnobSpec
{
    const char* title;
    std::vector<std::string> choices;
    float initialValue;
    float step;
};

inline constexpr int masteringKnobCount = 8;

const std::array<KnobSpec, masteringKnobCount>& masteringKnobSpecs();

// The two knobs of the options screen, as every front end shows them.
struct OptionKnobSpec
{
    int parameter;
    KnobSpec knob;
};
const std::array<OptionKnobSpec, 2>& optionKnobSpecs();
