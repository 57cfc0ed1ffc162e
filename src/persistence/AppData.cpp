#include "AppData.h"

#include "FileReplacement.h"
#include "PresetStore.h"
#include "XmlReading.h"
#include "engine/Diagnostics.h"

#include <cstdlib>

juce::String dataFolderPath;
juce::String presetsFilePath;
juce::String settingsFilePath;
juce::String fftRenderEngine = "gpu";
bool settingsChanged = false;

bool initialiseAppData (std::shared_ptr<ProcessorTypeI> processor)
{
    // Without a home the data folder would land at the root of the disk:
    // the program then keeps its presets and setting in memory only.
    const auto* home = std::getenv ("HOME");
    const auto hasHome = home != nullptr && *home != '\0';
    if (! hasHome)
        writeDiagnosticLine ("warning: HOME is not set, so presets and settings are not saved");

    const auto userData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    dataFolderPath = hasHome ? userData.getFullPathName() + "/Orvane/Velmora/" : juce::String();

    // A folder that cannot be made is not reported: the program runs on with
    // its values in memory and every later write fails quietly.
    const juce::File dataFolder (dataFolderPath);
    if (hasHome && ! dataFolder.isDirectory())
        dataFolder.createDirectory();

    presetsFilePath = hasHome ? dataFolderPath + "presets.2.xml" : juce::String();
    settingsFilePath = hasHome ? dataFolderPath + "settings.xml" : juce::String();
    fftRenderEngine = "gpu";
    readSettings();
    loadPresets (processor);
    return true;
}

bool readSettings()
{
    const juce::File file (settingsFilePath);
    if (! file.existsAsFile())
        return true;

    juce::String problem;
    const auto text = readUtf8File (file, problem);
    const auto root = text ? parseXmlText (*text, problem) : nullptr;
    if (root == nullptr)
    {
        writeDiagnosticLine ("warning: the settings file " + file.getFullPathName().toStdString() + " cannot be read: "
                             + problem.toStdString() + "; the default setting is used");
        return false;
    }
    if (const auto* element = root->getChildByName ("fftRenderEngine"))
        fftRenderEngine = element->getAllSubText();
    return true;
}

bool writeSettings()
{
    if (! settingsChanged)
        return false;

    const auto text = "<xml>\n<fftRenderEngine>" + fftRenderEngine + "</fftRenderEngine>\n</xml>";
    return replaceFileContents (juce::File (settingsFilePath), text);
}
