/*
 * The shared values are one global array of atomics, copied in and out slot by slot, and the same
 * index finds a parameter's name in the parameter table.
 */
#include "MasteringParameters.h"

std::array<std::atomic<float>, masteringParameterCount> masteringParameters {};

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
    return parameterSpec (index).name;
}

std::optional<int> findMasteringParameter (std::string_view name)
{
    // The match is exact, case included; an unknown name gives nothing.
    for (int index = 0; index < masteringParameterCount; ++index)
        if (parameterSpec (index).name == name)
            return index;
    return std::nullopt;
}
