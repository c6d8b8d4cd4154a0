#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Points HOME at a fresh, empty folder for the lifetime of the object, so that the preset folder a
// processor creates, and every preset a test writes, stay out of the real user's home; the previous
// HOME comes back afterwards.
class ScopedHome
{
public:
    ScopedHome() : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File presetsBase() const { return home.getChildFile ("Library/Audio/Presets"); }
    juce::File presetFolder() const { return presetsBase().getChildFile ("Pellmarch/Vossmere"); }

    const juce::File home = juce::File::createTempFile ("vossmere-home");

private:
    const juce::String previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};
