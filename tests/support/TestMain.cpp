#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "tests/support/ScopedHome.h"

#include <X11/Xlib.h>

namespace
{
// A bare virtual display has no window manager, so atoms such as WM_PROTOCOLS do not exist yet and
// JUCE would set window properties named by atom 0, which X rejects fatally. Interning them before
// JUCE connects gives them ids; the connection stays open because the server forgets its atoms
// when its last client leaves.
Display* internWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);

    if (display != nullptr)
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);

    return display;
}
} // namespace

// Every test executable runs with HOME pointed at a fresh folder, so that no test ever reads or
// writes a real user's presets, and with JUCE's message manager alive for the whole run.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const ScopedHome home;
    auto* atomKeeper = internWindowManagerAtoms();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (atomKeeper != nullptr)
        XCloseDisplay (atomKeeper);

    return result;
}
