#include "Velmora_1_2Application.h"

#include "MainComponent.h"
#include "engine/Version.h"

#include <csignal>

const juce::String Velmora_1_2Application::getApplicationName() { return applicationName; }

const juce::String Velmora_1_2Application::getApplicationVersion() { return applicationVersion; }

bool Velmora_1_2Application::moreThanOneInstanceAllowed() { return true; }

void Velmora_1_2Application::initialise (const juce::String&)
{
    // Past a file size limit, a save fails with a reason instead of ending the program.
    std::signal (SIGXFSZ, SIG_IGN);
    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    // "velmora PATH", as a file manager's "Open with" runs it.
    const auto arguments = getCommandLineParameterArray();
    if (! arguments.isEmpty())
        if (auto* content = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
            content->openTrack (arguments[0]);
}

void Velmora_1_2Application::shutdown()
{
    mainWindow.reset();
}

void Velmora_1_2Application::anotherInstanceStarted (const juce::String&) {}

void Velmora_1_2Application::systemRequestedQuit()
{
    quit();
}
