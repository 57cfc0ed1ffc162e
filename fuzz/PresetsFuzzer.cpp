#include "persistence/PresetText.h"

#include <cstdlib>

// Any text either reads as a preset list or is refused; a list read back
// from its own written form has the same names and protection.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String problem;
    const auto presets = parsePresetList (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size), problem);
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
