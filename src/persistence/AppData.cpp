#include "AppData.h"

#include "FileReplacement.h"
#include "PresetStore.h"

juce::String dataFolderPath;
juce::String presetsFilePath;
juce::String settingsFilePath;
juce::String fftRenderEngine = "gpu";
bool settingsChanged = false;

bool initialiseAppData (std::shared_ptr<ProcessorTypeI> processor)
{
    const auto userData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    dataFolderPath = userData.getFullPathName() + "/Orvane/Velmora/";

    // A folder that cannot be made is not reported: the program runs on with
    // its values in memory and every later write fails quietly.
    const juce::File dataFolder (dataFolderPath);
    if (! dataFolder.isDirectory())
        dataFolder.createDirectory();

    presetsFilePath = dataFolderPath + "presets.2.xml";
    settingsFilePath = dataFolderPath + "settings.xml";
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

    if (const auto root = juce::XmlDocument::parse (file))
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
