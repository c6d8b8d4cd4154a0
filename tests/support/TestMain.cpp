#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "tests/support/ScopedHome.h"
#include "tests/support/WindowManagerAtoms.h"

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
