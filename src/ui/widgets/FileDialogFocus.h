#pragma once

// JUCE's own file dialog, used where the desktop offers no native one, opens
// without the keyboard focus in its name box: typing goes nowhere until a
// click there. Call after launching a dialog: once it is up, its name box
// takes the focus. Does nothing for a native dialog.
void focusFileDialogNameBox();
