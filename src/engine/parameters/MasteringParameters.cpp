#include "MasteringParameters.h"

std::array<std::atomic<float>, masteringParameterCount> masteringParameters {};

namespace
{
constexpr std::array<std::string_view, masteringParameterCount> parameterNames {
    "lowCut", "lowGain", "bodyGain", "clarity", "brightness", "loudness",
    "compression", "quality", "lowCutStereo", "loudnessRelease", "ceiling", "truePeak"
};
}

ParameterSet readMasteringParameters()
{
    ParameterSet values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = masteringParameters[i].load();
    return values;
}

void writeMasteringParameters (const ParameterSet& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        masteringParameters[i].store (values[i]);
}

std::string_view masteringParameterName (int index)
{
    return parameterNames.at ((size_t) index);
}

std::optional<int> findMasteringParameter (std::string_view name)
{
    for (size_t i = 0; i < parameterNames.size(); ++i)
        if (parameterNames[i] == name)
            return (int) i;
    return std::nullopt;
}
