#include "persistence/AppData.h"

#include "shared/Diagnostics.h"

// Any bytes in the settings file are read or refused; the setting stays text.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    setDiagnosticSink ({});
    const auto folder = juce::File::createTempFile ("velmora-fuzz-settings");
    folder.createDirectory();
    settingsFilePath = folder.getChildFile ("settings.xml").getFullPathName();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::File (settingsFilePath).replaceWithData (data, size);
    fftRenderEngine = "gpu";
    readSettings();
    return 0;
}
