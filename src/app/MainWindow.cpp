/*
 * Wraps a MainComponent in the main window and turns the close button into a quit request.
 */
#include "Velmora_1_2Application.h"

#include "MainComponent.h"

Velmora_1_2Application::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    // Sizes the window to the component, so it comes before the centring, which reads that size.
    setContentOwned (new MainComponent(), true);
    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void Velmora_1_2Application::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
