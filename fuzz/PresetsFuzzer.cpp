#include "persistence/PresetText.h"
#include "persistence/XmlReading.h"

#include <cstdlib>

// Any bytes, taken as the presets file's are, either read as a preset list
// or are refused; a list read back from its own written form has the same
// names and protection.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String problem;
    const auto text = utf8Text (data, size, problem);
    const auto presets = text ? parsePresetList (*text, problem) : std::nullopt;
    if (! presets)
        return 0;

    const auto again = parsePresetList (presetListText (*presets), problem);
    if (! again || again->size() != presets->size())
        std::abort();
    for (size_t i = 0; i < presets->size(); ++i)
        if ((*again)[i].name != (*presets)[i].name || (*again)[i].isProtected != (*presets)[i].isProtected)
            std::abort();
    return 0;
}
