#pragma once

#include "MouseEvents.h"
#include "support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Drives screens the way a user does, on the test's message thread: clicks
// through the widgets' own handlers, lets timers and async messages run,
// and answers message boxes through their callbacks.
namespace ScreenDriver
{
using MessageLoop::runUntil;

// Lets pending messages and a few timer ticks run.
inline void settle (int milliseconds = 120)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline void click (juce::Component& target)
{
    target.mouseDown (mouseEvent (target, { 2.0f, 2.0f }, { 2.0f, 2.0f }));
}

// The open message box with this title, or null.
inline juce::AlertWindow* findAlert (const juce::String& title)
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->getName() == title && alert->isCurrentlyModal())
                return alert;
    return nullptr;
}

// The message of the open box with this title; empty when there is none.
inline juce::String alertMessage (const juce::String& title)
{
    // The box describes itself, for screen readers, as its title and message.
    auto* alert = findAlert (title);
    return alert != nullptr ? alert->getDescription().fromFirstOccurrenceOf (title + ". ", false, false) : juce::String();
}

// Answers the box as its buttons would (1: OK, 0: Cancel) and lets the
// answer arrive. False when no such box is open.
inline bool answerAlert (const juce::String& title, int result)
{
    auto* alert = findAlert (title);
    if (alert == nullptr)
        return false;
    alert->exitModalState (result);
    settle (20);
    return true;
}

inline void closeAllAlerts()
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            alert->exitModalState (0);
    settle (20);
}

// Writes a picture under build/test-artefacts.
inline void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (VELMORA_TEST_ARTEFACTS).getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

// Writes the component's picture under build/test-artefacts; gives the picture.
inline juce::Image saveArtefact (juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    saveArtefact (image, name);
    return image;
}

// Pixels brighter than the guide lines: where the waveform drew.
inline int litPixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                ++count;
    return count;
}
}
