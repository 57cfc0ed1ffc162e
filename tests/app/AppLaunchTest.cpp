#include "persistence/FileIdentity.h"
#include "support/AudioFixtures.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
// Without a window manager, a window can vanish between listing and asking.
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

std::optional<Window> findWindowNamed (Display* display, Window parent, const char* name)
{
    // JUCE stores the title as UTF8_STRING, which XFetchName does not read.
    XTextProperty title {};
    if (XGetWMName (display, parent, &title) != 0 && title.value != nullptr)
    {
        const bool matches = std::string (reinterpret_cast<const char*> (title.value), title.nitems) == name;
        XFree (title.value);
        if (matches)
            return parent;
    }

    Window root = 0, ignoredParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    if (XQueryTree (display, parent, &root, &ignoredParent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && ! found; ++i)
            found = findWindowNamed (display, children[i], name);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

// The window as the user sees it: mapped, at its final size. While the app
// starts, JUCE may replace its first window (the native title bar recreates
// the peer), so a window found early can be gone a moment later.
std::optional<Window> waitForWindow (Display* display, const char* name, int width, int height)
{
    for (int attempt = 0; attempt < 300; ++attempt)
    {
        if (auto window = findWindowNamed (display, DefaultRootWindow (display), name))
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, *window, &attributes) != 0 && attributes.map_state == IsViewable
                && attributes.width == width && attributes.height == height)
                return window;
        }
        juce::Thread::sleep (100);
    }
    return std::nullopt;
}

// What a window manager's close button sends.
void askToClose (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}

// The app as a user starts it, on the test's X display, in a temporary home.
class RunningApp : public ::testing::Test
{
protected:
    RunningApp()
    {
        XSetErrorHandler (ignoreXErrors);
        display = XOpenDisplay (nullptr);

        // JUCE only speaks the close protocol when its atoms exist, which on a
        // bare server (no window manager) they do only once somebody interns them.
        if (display != nullptr)
            for (const auto* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING" })
                XInternAtom (display, atom, False);
    }

    ~RunningApp() override
    {
        if (app.isRunning())
            app.kill();
        if (outputReader.joinable())
            outputReader.join();
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // Starts the app and waits for its 1040 x 540 window.
    std::optional<Window> launch (juce::StringArray arguments = {})
    {
        arguments.insert (0, VELMORA_APP_PATH);
        if (display == nullptr || ! app.start (arguments, juce::ChildProcess::wantStdOut))
            return std::nullopt;

        outputReader = std::thread ([this]
        {
            // A byte at a time: a larger read waits until it is full.
            for (char byte = 0; app.readProcessOutput (&byte, 1) > 0;)
            {
                const std::lock_guard<std::mutex> hold (outputLock);
                output += juce::String::fromUTF8 (&byte, 1);
            }
        });
        return waitForWindow (display, "Velmora II", 1040, 540);
    }

    juce::String outputSoFar()
    {
        const std::lock_guard<std::mutex> hold (outputLock);
        return output;
    }

    bool waitForOutput (const juce::String& text)
    {
        for (int attempt = 0; attempt < 300; ++attempt)
        {
            if (outputSoFar().contains (text))
                return true;
            juce::Thread::sleep (50);
        }
        return false;
    }

    // Closes the window as a window manager would; the output of the whole run.
    juce::String closeAndWait (Window window)
    {
        // A loaded machine may still be starting the app's message loop when
        // the window appears, or JUCE may have replaced that window since: the
        // request goes to the window of that name now, until the app has gone.
        bool finished = false;
        for (int attempt = 0; attempt < 20 && ! finished; ++attempt)
        {
            askToClose (display, findWindowNamed (display, DefaultRootWindow (display), "Velmora II").value_or (window));
            finished = app.waitForProcessToFinish (1000);
        }
        EXPECT_TRUE (finished);
        if (! finished)
            app.kill();
        outputReader.join();
        return outputSoFar();
    }

    TemporaryHome home;
    Display* display = nullptr;
    juce::ChildProcess app;
    std::thread outputReader;
    std::mutex outputLock;
    juce::String output;
};
}

TEST_F (RunningApp, OpensItsWindowAndQuitsCleanlyWhenClosed)
{
    ASSERT_NE (display, nullptr) << "no X display: run under xvfb-run";
    const auto window = launch();
    ASSERT_TRUE (window.has_value()) << "no 1040 x 540 window titled Velmora II";

    const auto everything = closeAndWait (*window);
    EXPECT_EQ (app.getExitCode(), 0u);
    EXPECT_TRUE (everything.contains ("Loading app settings\n")) << everything;
    EXPECT_TRUE (home.path().getChildFile (".config/Orvane/Velmora/presets.2.xml").existsAsFile());
}

TEST_F (RunningApp, OpensTheTrackNamedOnItsCommandLine)
{
    ASSERT_NE (display, nullptr) << "no X display: run under xvfb-run";
    AudioFixtures::ScratchFolder folder;
    // A name is bytes: one that is not UTF-8 names its file too.
    const auto written = folder.file ("Song.wav");
    ASSERT_TRUE (AudioFixtures::write (written, AudioFixtures::tone (2, 22050, 44100.0), 44100.0));
    const auto song = folder.file ("").getFullPathName().toStdString() + "/Caf\351.wav";
    std::filesystem::rename (written.getFullPathName().toStdString(), song);

    const auto window = launch ({ pathText (song) });
    ASSERT_TRUE (window.has_value());

    // The drawing line comes from the worker once the track has loaded.
    EXPECT_TRUE (waitForOutput ("drawing samples : 22050\n")) << outputSoFar();
    const auto all = closeAndWait (*window);
    EXPECT_TRUE (all.contains ("Ext: .wav\n")) << all;
}

TEST_F (RunningApp, SaysWhenItsPresetsFileCannotBeRead)
{
    ASSERT_NE (display, nullptr) << "no X display: run under xvfb-run";
    const auto presets = home.path().getChildFile (".config/Orvane/Velmora/presets.2.xml");
    ASSERT_TRUE (presets.create().wasOk());
    ASSERT_TRUE (presets.replaceWithText ("<xml><presets><preset>"));

    const auto window = launch();
    ASSERT_TRUE (window.has_value());
    bool shown = false;
    for (int attempt = 0; attempt < 100 && ! shown; ++attempt, juce::Thread::sleep (100))
        shown = findWindowNamed (display, DefaultRootWindow (display), "Presets and settings").has_value();
    EXPECT_TRUE (shown) << "the warning reaches the screen, not only the log";

    const auto all = closeAndWait (*window);
    EXPECT_TRUE (all.contains ("warning: the presets file " + presets.getFullPathName() + " cannot be read")) << all;
}
