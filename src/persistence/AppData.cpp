/*
 * Holds the settings as globals that are filled from one XML file in the per-user data folder. At
 * the start the paths are set first, then the settings return to their defaults, the file is read
 * over them, and the presets are loaded last. A later change goes through settingHasChanged, which
 * marks it and rewrites the whole file from the globals. Writing is refused while nothing has been
 * marked changed or when the file's bytes could not be taken in.
 */
#include "AppData.h"

#include "FileIdentity.h"
#include "FileReplacement.h"
#include "PresetStore.h"
#include "XmlReading.h"
#include "shared/Diagnostics.h"

#include <cmath>
#include <cstdlib>

juce::String dataFolderPath;
juce::String presetsFilePath;
juce::String settingsFilePath;
juce::String fftRenderEngine = "gpu";
juce::String lastTrackFolder;
juce::String targetLoudness = "off";
bool matchReference = false;
int dynamicsOversampling = 1;
bool truePeakLimits = false;
juce::String referenceTrack;
bool settingsChanged = false;

namespace
{
// A settings file whose bytes could not be taken in (too large, say) is never
// written over; one that was read but does not parse is rewritten when the
// setting changes.
bool settingsFileUnread = false;

// The value is escaped, so a folder called "A & B" keeps the file well formed. The name goes in as
// it is and must be a valid tag name.
juce::String settingsElement (const juce::String& name, const juce::String& value)
{
    return "\n<" + name + ">" + escapeXmlText (value) + "</" + name + ">";
}
}

void locateDataFolder()
{
    // Without a home the data folder would land at the root of the disk:
    // the program then keeps its presets and setting in memory only.
    const auto* home = std::getenv ("HOME");
    // An empty HOME counts as no home, just like a missing one.
    const auto hasHome = home != nullptr && *home != '\0';
    if (! hasHome)
        writeDiagnosticLine ("warning: HOME is not set, so presets and settings are not saved");

    const auto userData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    dataFolderPath = hasHome ? userData.getFullPathName() + "/Orvane/Velmora/" : juce::String();

    // A folder that cannot be made is not reported here: the program runs
    // on, and storing a preset or the setting fails, saying why.
    const juce::File dataFolder (dataFolderPath);
    if (hasHome && ! dataFolder.isDirectory())
        dataFolder.createDirectory();

    // Without a home both paths stay empty. An empty settings path names no existing file when
    // reading, and the file replacement refuses it when writing, so the settings live in memory
    // only.
    presetsFilePath = hasHome ? dataFolderPath + "presets.2.xml" : juce::String();
    settingsFilePath = hasHome ? dataFolderPath + "settings.xml" : juce::String();
}

bool initialiseAppData (const std::shared_ptr<PresetList>& presets)
{
    locateDataFolder();
    // readSettings assigns only what it finds in the file, so the defaults must be in place before
    // it runs; otherwise a missing element would keep an earlier value.
    fftRenderEngine = "gpu";
    lastTrackFolder = {};
    targetLoudness = "off";
    referenceTrack = {};
    matchReference = false;
    dynamicsOversampling = 1;
    truePeakLimits = false;
    readSettings();
    loadPresets (*presets);
    return true;
}

bool readSettings()
{
    // Cleared on each read, so a file that can be read again may also be written again.
    settingsFileUnread = false;
    const juce::File file (settingsFilePath);
    if (! file.existsAsFile())
        return true;

    juce::String problem;
    const auto text = readUtf8File (file, problem);
    const auto root = text ? parseXmlText (*text, problem) : nullptr;
    if (root == nullptr)
    {
        // Missing text means the bytes were never taken in, which blocks writing for this run.
        // Text that did not parse leaves the flag false, so the next change replaces the file.
        settingsFileUnread = ! text.has_value();
        writeDiagnosticLine ("warning: the settings file " + file.getFullPathName().toStdString() + " cannot be read: "
                             + problem.toStdString() + "; the default setting is used"
                             + (settingsFileUnread ? " and the file is left as it is" : ""));
        return false;
    }
    // Each element is optional, and one that is missing leaves its global untouched.
    if (const auto* element = root->getChildByName ("fftRenderEngine"))
        fftRenderEngine = element->getAllSubText();
    if (const auto* element = root->getChildByName ("lastTrackFolder"))
        lastTrackFolder = element->getAllSubText();
    if (const auto* element = root->getChildByName ("targetLoudness"))
        targetLoudness = element->getAllSubText().trim();
    if (const auto* element = root->getChildByName ("referenceTrack"))
        referenceTrack = element->getAllSubText();
    // Just the exact word "on" switches this on; "true" or "On" reads as off.
    if (const auto* element = root->getChildByName ("matchReference"))
        matchReference = element->getAllSubText().trim() == "on";
    if (const auto* element = root->getChildByName ("oversampling"))
    {
        // "4x" gives 4 and "2x" gives 2. Anything else, such as "8x", falls back to 1, so no other
        // factor can come from the file.
        const auto factor = element->getAllSubText().trim();
        dynamicsOversampling = factor == "4x" ? 4 : (factor == "2x" ? 2 : 1);
    }
    if (const auto* element = root->getChildByName ("truePeakMode"))
        truePeakLimits = element->getAllSubText().trim() == "limit";
    return true;
}

void rememberTrackFolder (const juce::File& track)
{
    // Comparing first spares a rewrite of the file for each further track opened from the same
    // folder.
    const auto folder = folderOf (track).getFullPathName();
    if (folder == lastTrackFolder)
        return;
    lastTrackFolder = folder;
    settingHasChanged();
}

void settingHasChanged()
{
    // The flag has to be set first, as writeSettings returns without writing while it is false.
    settingsChanged = true;
    writeSettings();
}

std::optional<double> targetLoudnessLufs()
{
    // "off" fails the character test and so means no target, as does "-14 LUFS". The range is
    // tested before rounding: -14.4 gives -14, while -30.2 gives none although it would round to
    // -30.
    if (! targetLoudness.containsOnly ("-+0123456789.") || targetLoudness.isEmpty())
        return std::nullopt;
    const auto value = targetLoudness.getDoubleValue();
    if (value < -30.0 || value > -5.0)
        return std::nullopt;
    // The options screen offers whole numbers; a file holding another is
    // mastered to the whole number the screen shows.
    return std::round (value);
}

juce::File openDialogFolder()
{
    if (const juce::File last (lastTrackFolder); lastTrackFolder.isNotEmpty() && last.isDirectory())
        return last;
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    return desktop.isDirectory() ? desktop : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

bool writeSettings()
{
    if (! settingsChanged || settingsFileUnread)
        return false;

    // The render engine is written each time, the others only when they differ from their
    // defaults. An absent element therefore stands for the default, and a setting turned back to
    // it vanishes from the file.
    auto text = "<xml>" + settingsElement ("fftRenderEngine", fftRenderEngine);
    if (lastTrackFolder.isNotEmpty())
        text += settingsElement ("lastTrackFolder", lastTrackFolder);
    if (targetLoudness != "off")
        text += settingsElement ("targetLoudness", targetLoudness);
    if (referenceTrack.isNotEmpty())
        text += settingsElement ("referenceTrack", referenceTrack);
    if (matchReference)
        text += settingsElement ("matchReference", "on");
    // The factor 2 is written as "2x", the form readSettings compares against; the two must change
    // together.
    if (dynamicsOversampling > 1)
        text += settingsElement ("oversampling", juce::String (dynamicsOversampling) + "x");
    if (truePeakLimits)
        text += settingsElement ("truePeakMode", "limit");
    text += "\n</xml>";
    return replaceFileContents (juce::File (settingsFilePath), text).wasOk();
}
