#include "PresetStore.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "AppData.h"
#include "FileIdentity.h"
#include "FileReplacement.h"
#include "PresetText.h"
#include "XmlReading.h"
#include "shared/Diagnostics.h"

namespace
{
// Why the file read at start-up must not be written over; empty when it may.
juce::String unreadFileProblem;

// A value that is not a number, or lies outside its parameter's range, would
// silence or distort the whole output: it is brought into the range (a
// value that is not a number to the range's low end), with a warning.
void bringIntoRange (Preset& preset)
{
    for (const auto& named : presetValueFields)
    {
        auto& value = preset.*named.field;
        const auto low = named.low(), high = named.high();
        if (std::isfinite (value) && value >= low && value <= high)
            continue;

        const auto fixed = std::isfinite (value) ? std::clamp (value, low, high) : low;
        writeDiagnosticLine ("warning: preset '" + preset.name.toStdString() + "': " + named.tag() + " "
                             + juce::String (value).toStdString() + " is outside " + juce::String (low).toStdString() + ".."
                             + juce::String (high).toStdString() + "; using " + juce::String (fixed).toStdString());
        value = fixed;
    }
}

// The presets the file holds now, the factory set when there is none yet.
std::optional<std::vector<Preset>> readPresetFile (const juce::File& file, juce::String& problem)
{
    if (isDanglingLink (file))
    {
        problem = "it is a link to a file that does not exist (a folder not mounted yet?)";
        return std::nullopt;
    }
    if (! file.exists())
        return factoryPresets();
    const auto text = readUtf8File (file, problem);
    auto presets = text ? parsePresetList (*text, problem) : std::nullopt;
    if (presets)
        for (auto& preset : *presets)
            bringIntoRange (preset);
    return presets;
}

void show (PresetList& list, std::vector<Preset> presets)
{
    list.presets = std::move (presets);
    list.presetCount = (int) list.presets.size();
}

// Holds the data folder's lock, which every instance takes to change the file.
class PresetFileLock
{
public:
    PresetFileLock() : descriptor (open (dataFolderPath.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        while (descriptor >= 0 && flock (descriptor, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~PresetFileLock()
    {
        if (descriptor >= 0)
            close (descriptor);
    }
    PresetFileLock (const PresetFileLock&) = delete;
    PresetFileLock& operator= (const PresetFileLock&) = delete;

private:
    int descriptor;
};

// Re-reads the file under the lock, lets `change` edit what it holds and
// writes the result. `change` gives the changed preset's index, or -1 when
// it found nothing to change (another instance erased it first).
template <typename Change>
PresetChange storeChange (PresetList& list, Change&& change)
{
    // Without a data folder at all the presets live in memory only, as the start-up warning said.
    if (presetsFilePath.isEmpty())
    {
        auto presets = list.presets;
        const auto index = change (presets);
        show (list, std::move (presets));
        return { true, index, {} };
    }
    if (const auto problem = whyPresetsCannotBeStored(); problem.isNotEmpty())
        return { false, -1, problem };

    const PresetFileLock lock;
    const juce::File file (presetsFilePath);
    juce::String problem;
    auto presets = readPresetFile (file, problem);
    if (! presets)
        return { false, -1, "The presets file " + file.getFullPathName() + " cannot be read now: " + problem + "." };

    const auto index = change (*presets);
    if (const auto written = writePresets (*presets); written.failed())
        return { false, -1, "The presets file " + file.getFullPathName() + " cannot be written: " + written.getErrorMessage() + "." };
    show (list, std::move (*presets));
    return { true, index, {} };
}
}

void loadPresets (PresetList& list)
{
    const juce::File file (presetsFilePath);
    unreadFileProblem.clear();
    if (presetsFilePath.isEmpty())
    {
        show (list, factoryPresets());
        return;
    }

    // Without a file the factory set is used as written, even when the file
    // cannot be created, so a read-only folder still gives the built-in presets.
    const auto dangling = isDanglingLink (file);
    if (! file.exists() && ! dangling)
        replaceFileContents (file, factoryPresetText());

    juce::String problem;
    if (auto presets = readPresetFile (file, problem))
    {
        show (list, std::move (*presets));
        return;
    }

    unreadFileProblem = "The presets file " + file.getFullPathName() + " could not be read (" + problem
                      + "), so it is left as it is and no preset can be stored until it is mended or moved away.";
    writeDiagnosticLine ("warning: the presets file " + file.getFullPathName().toStdString() + " cannot be read: " + problem.toStdString()
                         + "; it is left as it is");
    show (list, dangling ? factoryPresets() : std::vector<Preset>());
}

juce::String whyPresetsCannotBeStored()
{
    return unreadFileProblem;
}

juce::Result writePresets (const std::vector<Preset>& presets)
{
    return replaceFileContents (juce::File (presetsFilePath), presetListText (presets));
}

PresetChange addPreset (PresetList& list, Preset added)
{
    writeDiagnosticLine ("Saving preset name : " + added.name.toStdString());
    added.isProtected = false;
    return storeChange (list, [&added] (std::vector<Preset>& presets)
                        {
                            presets.push_back (added);
                            return (int) presets.size() - 1;
                        });
}

PresetChange erasePreset (PresetList& list, int index)
{
    if (index < 0 || index >= (int) list.presets.size() || list.presets[(size_t) index].isProtected)
        return { false, -1, "Only the user's own presets can be erased." };

    // Found in the file by what it holds: another instance may have moved it.
    const auto erased = presetElement (list.presets[(size_t) index]);
    return storeChange (list, [&erased] (std::vector<Preset>& presets)
                        {
                            const auto found = std::find_if (presets.begin(), presets.end(), [&erased] (const Preset& preset)
                                                             { return ! preset.isProtected && presetElement (preset) == erased; });
                            if (found == presets.end())
                                return -1;
                            const auto position = (int) (found - presets.begin());
                            presets.erase (found);
                            return position;
                        });
}
