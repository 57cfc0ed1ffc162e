#include "PresetStore.h"

#include <algorithm>
#include <cmath>

#include "AppData.h"
#include "FileReplacement.h"
#include "PresetText.h"
#include "XmlReading.h"
#include "engine/Diagnostics.h"
#include "engine/MasteringParameters.h"
#include "engine/PresetParameters.h"
#include "engine/ProcessorTypeI.h"

namespace
{
// A value that is not a number, or lies outside its parameter's range, would
// silence or distort the whole output: it is brought into the range (a
// value that is not a number to the range's low end), with a warning.
void bringIntoRange (Preset& preset)
{
    for (const auto& named : presetValueFields)
    {
        auto& value = preset.*named.field;
        const auto low = named.low, high = named.high;
        if (std::isfinite (value) && value >= low && value <= high)
            continue;

        const auto fixed = std::isfinite (value) ? std::clamp (value, low, high) : low;
        writeDiagnosticLine ("warning: preset '" + preset.name.toStdString() + "': " + named.tag + " "
                             + juce::String (value).toStdString() + " is outside " + juce::String (low).toStdString() + ".."
                             + juce::String (high).toStdString() + "; using " + juce::String (fixed).toStdString());
        value = fixed;
    }
}

// Keeps the user's presets before anything may write a new file over them;
// named by the file's own date, so reading it again makes no second copy.
juce::String keepUnreadableCopy (const juce::File& file)
{
    const auto copy = file.getSiblingFile (file.getFileName() + ".unreadable-" + file.getLastModificationTime().formatted ("%Y%m%d-%H%M%S"));
    return file.copyFileTo (copy) ? "it is kept as " + copy.getFullPathName() : "no copy of it could be made";
}
}

void loadPresets (std::shared_ptr<ProcessorTypeI> processor)
{
    const juce::File file (presetsFilePath);
    juce::String problem;
    std::optional<juce::String> text;

    // Without a file the factory set is used as written, even when the file
    // cannot be created, so a read-only folder still gives the built-in presets.
    if (file.exists())
    {
        text = readUtf8File (file, problem);
    }
    else
    {
        text = factoryPresetText();
        replaceFileContents (file, *text);
    }

    auto presets = text ? parsePresetList (*text, problem) : std::nullopt;
    if (presets)
    {
        processor->presets = std::move (*presets);
    }
    else
    {
        writeDiagnosticLine ("warning: the presets file " + file.getFullPathName().toStdString() + " cannot be read: "
                             + problem.toStdString() + "; " + keepUnreadableCopy (file).toStdString());
        processor->presets.clear();
    }
    for (auto& preset : processor->presets)
        bringIntoRange (preset);
    processor->presetCount = (int) processor->presets.size();
}

bool writePresets (IProcessor& processor)
{
    return replaceFileContents (juce::File (presetsFilePath), presetListText (processor.presets));
}

int addPreset (IProcessor& processor, const juce::String& name)
{
    writeDiagnosticLine ("Saving preset name : " + name.toStdString());

    processor.presets.push_back (presetFromParameters (name, "2.1.1", readMasteringParameters()));
    const auto index = processor.presetCount++;
    writePresets (processor);
    return index;
}

bool erasePreset (IProcessor& processor, int index)
{
    auto& presets = processor.presets;
    if (index < 0 || index >= (int) presets.size() || presets[(size_t) index].isProtected)
        return false;

    presets.erase (presets.begin() + index);
    processor.presetCount = (int) presets.size();
    writePresets (processor);
    return true;
}
