#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "tests/support/ScopedHome.h"

#if JUCE_LINUX
 #include "tests/support/WindowManagerAtoms.h"
#endif

// Every test executable runs with the profile folder (HOME) pointed at a fresh folder, so that no
// test ever reads or writes a real user's presets, and with JUCE's message manager alive for the
// whole run.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const ScopedHome home;
   #if JUCE_LINUX
    auto* atomKeeper = internWindowManagerAtoms();
   #endif

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

   #if JUCE_LINUX
    if (atomKeeper != nullptr)
        XCloseDisplay (atomKeeper);
   #endif

    return result;
}
