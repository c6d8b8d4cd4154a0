#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

#if JUCE_WINDOWS
 #include "tests/support/TestProfile.h"
#endif

// Points the user's profile folder (HOME on Linux, the shell's profile folder on Windows) at a
// fresh, empty folder for the lifetime of the object, so that the preset folder a processor
// creates, and every preset a test writes, stay out of the real user's home; the previous one comes
// back afterwards.
class ScopedHome
{
public:
    ScopedHome() : previous (currentHome())
    {
        home.createDirectory();
        setHome (home.getFullPathName());

        // A test that went on here would read and write the real user's presets.
        if (juce::File::getSpecialLocation (juce::File::userHomeDirectory) != home)
        {
            std::fputs ("The profile folder could not be moved for the tests; stopping.\n", stderr);
            std::abort();
        }
    }

    ~ScopedHome()
    {
        setHome (previous);
        home.deleteRecursively();
    }

    juce::File presetsBase() const { return home.getChildFile ("Library/Audio/Presets"); }
    juce::File presetFolder() const { return presetsBase().getChildFile ("Pellmarch/Vossmere"); }

    const juce::File home = juce::File::createTempFile ("vossmere-home");

private:
   #if JUCE_WINDOWS
    static juce::String currentHome() { return getTestProfileFolder(); }
    static void setHome (const juce::String& folder) { setTestProfileFolder (folder); }
   #else
    static juce::String currentHome() { return juce::SystemStats::getEnvironmentVariable ("HOME", {}); }
    static void setHome (const juce::String& folder) { setenv ("HOME", folder.toRawUTF8(), 1); }
   #endif

    const juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};
