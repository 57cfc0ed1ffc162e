#include "MainScreenTestFixture.h"

using namespace ScreenDriver;

namespace
{
juce::FileChooserDialogBox* openFileDialog()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return dialog;
    return nullptr;
}

juce::TextEditor* focusedEditorIn (juce::Component& dialog)
{
    auto* focused = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    return focused != nullptr && dialog.isParentOf (focused) ? focused : nullptr;
}
}

// Typing a name works as soon as the open dialog is up: its name box has
// the keyboard focus, with no click into it first.
TEST_F (MainScreen, TheOpenDialogTakesTypingAtOnce)
{
    scene.browseForFile();
    ASSERT_TRUE (runUntil ([] { return openFileDialog() != nullptr; }));
    auto* dialog = openFileDialog();
    ASSERT_TRUE (runUntil ([dialog] { return focusedEditorIn (*dialog) != nullptr; })) << "no text box of the dialog has the focus";
    auto* nameBox = focusedEditorIn (*dialog);
    nameBox->insertTextAtCaret ("Song.wav");
    EXPECT_EQ (nameBox->getText(), "Song.wav");
    saveArtefact (*dialog, "open-dialog.png");
    dialog->exitModalState (0);
    settle (20);
}
