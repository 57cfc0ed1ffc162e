// Runs GUI tests with JUCE's message manager and, under a bare X server with
// no window manager, an X error handler that lets missing atoms pass (JUCE
// installs its own only inside a full application).
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
int tolerateXErrors (Display*, XErrorEvent*) { return 0; }
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    XSetErrorHandler (tolerateXErrors);
    return RUN_ALL_TESTS();
}
