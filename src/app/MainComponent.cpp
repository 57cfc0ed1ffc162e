#include "MainComponent.h"

#include "engine/Diagnostics.h"
#include "persistence/AppData.h"

MainComponent::MainComponent()
{
    processor = std::make_shared<ProcessorTypeI>();
    initialiseAppData (processor);
    setSize (width, height);
    writeDiagnosticLine ("Loading app settings");
    audioEngine = std::make_shared<AudioEngine> (processor);
    mainScene = std::make_unique<MainScene> (processor);
    mainScene->setBounds (0, 0, getWidth(), getHeight());
    mainScene->refreshPresetList (0);
    addAndMakeVisible (*mainScene);

    audioEngine->realTimeDisplay = mainScene->realTimeDisplay;
    mainScene->optionsScene.showRenderEngine (fftRenderEngine);
    mainScene->realTimeDisplay->spectrum.useGpu (fftRenderEngine != "software");
    audioEngine->openDevice();
    mainScene->optionsScene.setAudioEngine (audioEngine);
    mainScene->player.audioEngine = audioEngine;
    audioEngine->player = &mainScene->player;
    mainScene->master.visualContext = audioEngine->getVisualContext();
    mainScene->setWantsKeyboardFocus (true);
    startTimer (200);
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

void MainComponent::openTrack (const juce::String& path)
{
    mainScene->openFile (juce::File::getCurrentWorkingDirectory().getChildFile (path.unquoted()), false);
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
