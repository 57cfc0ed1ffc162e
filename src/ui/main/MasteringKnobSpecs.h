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
