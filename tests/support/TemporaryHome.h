#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Points HOME at a fresh empty folder for the life of the object, so nothing
// a test does reaches the real user's data folder.
class TemporaryHome
{
public:
    TemporaryHome()
        : folder (juce::File::createTempFile ("velmora-home"))
    {
        folder.createDirectory();
        if (const auto* home = std::getenv ("HOME"))
            previousHome = home;
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File& path() const { return folder; }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    juce::File folder;
    juce::String previousHome;
};
