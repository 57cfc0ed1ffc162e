#include "MainComponent.h"

#include "shared/Diagnostics.h"
#include "persistence/AppData.h"
#include "persistence/FileIdentity.h"

namespace
{
// Reads the data folder; what it warns of goes to the log as ever and is
// kept for the person at the screen, who may never see the log.
juce::StringArray initialiseAppDataKeepingWarnings (const std::shared_ptr<ProcessorTypeI>& processor)
{
    juce::StringArray warnings;
    setDiagnosticSink ([&warnings, log = standardOutputSink()] (const std::string& line)
    {
        log (line);
        if (line.rfind ("warning: ", 0) == 0)
        {
            const juce::String warning (line.substr (9));
            warnings.add (warning.substring (0, 1).toUpperCase() + warning.substring (1) + ".");
        }
    });
    initialiseAppData (processor);
    setDiagnosticSink (standardOutputSink());
    return warnings;
}
}

MainComponent::MainComponent()
{
    processor = std::make_shared<ProcessorTypeI>();
    const auto dataWarnings = initialiseAppDataKeepingWarnings (processor);
    setSize (width, height);
    writeDiagnosticLine ("Loading app settings");
    audioEngine = std::make_shared<AudioEngine> (processor);
    mainScene = std::make_unique<MainScene> (processor);
    mainScene->setBounds (0, 0, getWidth(), getHeight());
    mainScene->refreshPresetList (0);
    addAndMakeVisible (*mainScene);
    mainScene->onQuitRequested = [] { juce::JUCEApplication::getInstance()->systemRequestedQuit(); };

    audioEngine->realTimeDisplay = mainScene->realTimeDisplay->analysis;
    mainScene->optionsScene.showRenderEngine (fftRenderEngine);
    mainScene->optionsScene.showTargetLoudness (targetLoudnessLufs());
    mainScene->optionsScene.showCleanMastering (dynamicsOversampling, truePeakLimits);
    // After the window is up, so that a report of a reference gone shows above it.
    juce::MessageManager::callAsync ([scene = juce::Component::SafePointer<MainScene> (mainScene.get())]
    {
        if (scene != nullptr)
            scene->restoreReference();
    });
    mainScene->realTimeDisplay->spectrum.useGpu (fftRenderEngine != "software");
    audioEngine->openDevice();
    mainScene->optionsScene.setAudioEngine (audioEngine);
    mainScene->player.audioEngine = audioEngine;
    audioEngine->player = &mainScene->player;
    mainScene->master.visualContext = audioEngine->getVisualContext();
    mainScene->setWantsKeyboardFocus (true);
    startTimer (200);

    // Once the main window is up, or the box would open beneath it.
    if (! dataWarnings.isEmpty())
        juce::MessageManager::callAsync ([dataWarnings]
        {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Presets and settings",
                                                    dataWarnings.joinIntoString ("\n"));
        });
}

MainComponent::~MainComponent()
{
    writeSettings();

    // The callback uses the player and the processor: it stops first.
    audioEngine->closeDevice();
    audioEngine.reset();
    processor.reset();
    mainScene.reset();
    stopTimer();
}

void MainComponent::openTrack (const std::string& path)
{
    mainScene->openFile (fileFromArgument (path), false);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainComponent::resized()
{
    // The layout is drawn for one size only; any other size snaps back.
    if (getWidth() != width || getHeight() != height)
        setSize (width, height);
    else if (mainScene != nullptr)
        mainScene->setBounds (getLocalBounds());
}

void MainComponent::prepareToPlay (int, double) {}

void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill)
{
    bufferToFill.clearActiveBufferRegion();
}

void MainComponent::releaseResources() {}

void MainComponent::timerCallback()
{
    // A device start makes new peak holders; the console follows them.
    auto& console = mainScene->master;
    if (const auto levels = audioEngine->getVisualContext(); levels != nullptr && levels != console.visualContext)
        console.visualContext = levels;
}

void MainComponent::askBeforeQuitting (std::function<void()> quit)
{
    mainScene->askBeforeQuitting (std::move (quit));
}
