/*
 * Searches the open top-level windows for JUCE's file dialog, then the component tree inside it
 * for the browser that holds the name box.
 */
#include "FileDialogFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Depth first: a child is tested before its own children. Null when no browser lies below.
juce::FileBrowserComponent* browserIn (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (child))
            return browser;
        if (auto* found = browserIn (*child))
            return found;
    }
    return nullptr;
}
}

void focusFileDialogNameBox()
{
    // Deferred to a later message, so a dialog launched just before the call can be up when the
    // search runs.
    juce::MessageManager::callAsync ([]
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                if (auto* browser = browserIn (*dialog))
                    // The browser's one text editor of its own is the name box.
                    for (auto* child : browser->getChildren())
                        if (auto* nameBox = dynamic_cast<juce::TextEditor*> (child))
                            nameBox->grabKeyboardFocus();
    });
}
