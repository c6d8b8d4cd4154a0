#pragma once

#include <X11/Xlib.h>

// A bare virtual display has no window manager, so atoms such as WM_PROTOCOLS do not exist yet and
// JUCE would set window properties named by atom 0, which X rejects fatally. Interning them before
// JUCE connects gives them ids; keep the returned connection open (and close it at the end) because
// the server forgets its atoms when its last client leaves.
inline Display* internWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);

    if (display != nullptr)
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);

    return display;
}
