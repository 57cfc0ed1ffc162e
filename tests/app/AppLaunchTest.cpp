#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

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
}

TEST (Application, OpensItsWindowAndQuitsCleanlyWhenClosed)
{
    XSetErrorHandler (ignoreXErrors);
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "no X display: run under xvfb-run";

    // JUCE only speaks the close protocol when its atoms exist, which on a
    // bare server (no window manager) they do only once somebody interns them.
    for (const auto* atom : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING" })
        XInternAtom (display, atom, False);

    TemporaryHome home;
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (VELMORA_APP_PATH, juce::ChildProcess::wantStdOut));

    const auto window = waitForWindow (display, "Velmora II", 1040, 540);
    if (! window.has_value())
        app.kill();
    ASSERT_TRUE (window.has_value()) << "no 1040 x 540 window titled Velmora II\n" << app.readAllProcessOutput();

    // A loaded machine may still be starting the app's message loop when the
    // window appears; the request is repeated until the app has gone.
    bool finished = false;
    for (int attempt = 0; attempt < 20 && ! finished; ++attempt)
    {
        askToClose (display, *window);
        finished = app.waitForProcessToFinish (1000);
    }
    if (! finished)
        app.kill();
    const auto output = app.readAllProcessOutput();
    ASSERT_TRUE (finished);
    EXPECT_EQ (app.getExitCode(), 0u);
    EXPECT_TRUE (output.contains ("Loading app settings\n")) << output;
    EXPECT_TRUE (home.path().getChildFile (".config/Orvane/Velmora/presets.2.xml").existsAsFile());

    XCloseDisplay (display);
}
