#include "Velmora_1_2Application.h"

#include "MainComponent.h"
#include "shared/Version.h"

#include <csignal>

namespace juce
{
// The program's own arguments as the system gave them, kept by JUCE's
// start-up; its parameter array re-encodes them.
extern const char* const* juce_argv;
extern int juce_argc;
}

const juce::String Velmora_1_2Application::getApplicationName() { return applicationName; }

const juce::String Velmora_1_2Application::getApplicationVersion() { return applicationVersion; }

bool Velmora_1_2Application::moreThanOneInstanceAllowed() { return true; }

void Velmora_1_2Application::initialise (const juce::String&)
{
    // Past a file size limit, a save fails with a reason instead of ending the program.
    std::signal (SIGXFSZ, SIG_IGN);
    mainWindow = std::make_unique<MainWindow> (getApplicationName());

    // "velmora PATH", as a file manager's "Open with" runs it; the name's
    // bytes as given, which need not be UTF-8.
    if (juce::juce_argc > 1)
        if (auto* content = dynamic_cast<MainComponent*> (mainWindow->getContentComponent()))
            content->openTrack (juce::juce_argv[1]);
}

void Velmora_1_2Application::shutdown()
{
    mainWindow.reset();
}

void Velmora_1_2Application::anotherInstanceStarted (const juce::String&) {}

void Velmora_1_2Application::systemRequestedQuit()
{
    // A running job or an unsaved master is asked about first.
    if (auto* content = mainWindow != nullptr ? dynamic_cast<MainComponent*> (mainWindow->getContentComponent()) : nullptr)
        content->askBeforeQuitting ([] { quit(); });
    else
        quit();
}
