// The LV2 entry point, around JUCE's own (renamed at build time). A host
// restores whatever its project file holds, and JUCE's restore decodes the
// state string's length prefix before the plugin sees any of it: a
// negative one asks for all of memory and the exception ends the host.
// Here the state string is checked first; one that is not what the plugin
// stores is left unread, as a missing state is.
#include "Lv2Metadata.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);

namespace
{
// The plugin's state takes under a kilobyte; its text form says its length first.
constexpr unsigned long largestStateBytes = 64 * 1024;

const LV2_Descriptor& juceDescriptor()
{
    static const auto* descriptor = juce_lv2_descriptor (0);
    return *descriptor;
}

// The state key's URID in the host's map, for each instance.
std::mutex stateKeysLock;
std::map<LV2_Handle, LV2_URID> stateKeys;

// "LENGTH.DATA", with a length the plugin could have stored.
bool isStoredStateText (const void* value, size_t size)
{
    const auto* text = static_cast<const char*> (value);
    unsigned long length = 0;
    size_t digits = 0;
    for (; digits < size && text[digits] >= '0' && text[digits] <= '9' && length <= largestStateBytes; ++digits)
        length = length * 10 + (unsigned long) (text[digits] - '0');
    return digits > 0 && digits < size && text[digits] == '.' && length <= largestStateBytes;
}

struct CheckedRetrieve
{
    LV2_State_Retrieve_Function retrieve;
    LV2_State_Handle handle;
    LV2_URID stateKey;
};

const void* retrieveChecked (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& checked = *static_cast<const CheckedRetrieve*> (handle);
    const auto* value = checked.retrieve (checked.handle, key, size, type, flags);
    if (value != nullptr && key == checked.stateKey && ! isStoredStateText (value, *size))
        return nullptr;
    return value;
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle, const LV2_Feature* const* features)
{
    const auto instance = juceDescriptor().instantiate (descriptor, rate, bundle, features);
    if (instance == nullptr)
        return nullptr;
    // JUCE refuses hosts without a map, so one is there.
    for (auto feature = features; *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
        {
            const auto* map = static_cast<const LV2_URID_Map*> ((*feature)->data);
            const auto key = map->map (map->handle, (std::string (JucePlugin_LV2URI) + ":StateString").c_str());
            const std::lock_guard<std::mutex> hold (stateKeysLock);
            stateKeys[instance] = key;
        }
    return instance;
}

void cleanup (LV2_Handle instance)
{
    {
        const std::lock_guard<std::mutex> hold (stateKeysLock);
        stateKeys.erase (instance);
    }
    juceDescriptor().cleanup (instance);
}

const LV2_State_Interface& juceStateInterface()
{
    static const auto* state = static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
    return *state;
}

LV2_State_Status restore (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t flags,
                          const LV2_Feature* const* features)
{
    CheckedRetrieve checked { retrieve, handle, 0 };
    {
        const std::lock_guard<std::mutex> hold (stateKeysLock);
        const auto found = stateKeys.find (instance);
        if (found == stateKeys.end())
            return LV2_STATE_ERR_UNKNOWN;
        checked.stateKey = found->second;
    }
    return juceStateInterface().restore (instance, retrieveChecked, &checked, flags, features);
}

// The build asks the plugin to describe itself through this extension:
// JUCE writes the bundle's files, then what it leaves out is added.
constexpr auto turtleRecallUri = "https://lv2-extensions.juce.com/turtle_recall";

struct TurtleRecall
{
    int (*doRecall) (const char* libraryPath);
};

int describeBundle (const char* libraryPath)
{
    const auto* juceRecall = static_cast<const TurtleRecall*> (juceDescriptor().extension_data (turtleRecallUri));
    if (juceRecall == nullptr)
        return 1;
    if (const auto failed = juceRecall->doRecall (libraryPath))
        return failed;
    return completeLv2Bundle (juce::File (libraryPath).getParentDirectory()) ? 0 : 1;
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state { juceStateInterface().save, restore };
    static const TurtleRecall recall { describeBundle };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    if (std::strcmp (uri, turtleRecallUri) == 0)
        return &recall;
    return juceDescriptor().extension_data (uri);
}
}

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;
    static const LV2_Descriptor descriptor { juceDescriptor().URI, instantiate, juceDescriptor().connect_port, juceDescriptor().activate,
                                             juceDescriptor().run, juceDescriptor().deactivate, cleanup, extensionData };
    return &descriptor;
}
