#include "MainComponent.h"

#include "engine/Diagnostics.h"
#include "persistence/AppData.h"

MainComponent::MainComponent()
{
    processor = std::make_shared<ProcessorTypeI>();
    initialiseAppData (processor);
    setSize (width, height);
    writeDiagnosticLine ("Loading app settings");
    startTimer (200);
}

MainComponent::~MainComponent()
{
    writeSettings();
    processor.reset();
    stopTimer();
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
}

void MainComponent::prepareToPlay (int, double) {}

void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill)
{
    bufferToFill.clearActiveBufferRegion();
}

void MainComponent::releaseResources() {}

void MainComponent::timerCallback()
{
    // Keeps the master console on the audio engine's current peak holders;
    // both arrive with the playback components.
}
