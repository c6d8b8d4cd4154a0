#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

#include "presets/FactoryPreset.h"

// Applies factory, user and random presets to the processor's parameters, one host-notified change
// gesture per parameter, and keeps the current preset's name as the "presetName" property of the
// parameter state, so that the name travels with the host's saved state. Presets never touch the
// input gain or the mix. Everything runs on the message thread, bar the constructor.
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    static void setParameterValue (juce::RangedAudioParameter& parameter, float plainValue);

    // "Init" until a preset operation (or a restored state) names the settings. The name reads
    // printable (printablePresetName), whatever named the settings: the plug-in's own operations
    // store it so, while a restored state's name stays in the tree as the host gave it, control
    // characters and all, so that the next save of the state gives it back unchanged.
    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

    static const std::vector<FactoryPreset>& getFactoryPresets();
    void loadFactoryPreset (int index);

    // The preset files in the preset folder, sorted by name ignoring case; listed afresh on every call.
    // Only what leads to a regular file (isRegularFile) is listed, links to one included.
    juce::Array<juce::File> getUserPresetFiles() const;
    // Returns true when the file was written. Otherwise nothing changes: the name was empty once
    // cleaned, or no file name on some platform (isPortablePresetName), or one too long for this
    // platform's file names (presetFileNameFits), or the write failed.
    bool saveUserPreset (const juce::String& name);
    // Returns true when the file was applied; a file that cannot be read changes nothing. What is no
    // regular file by now (a listed file may have been swapped since) is never read, and never
    // waited for.
    bool loadPresetFile (const juce::File& file);

    void randomise();

    // The host may save or restore the state on a thread of its own, copying or replacing the whole
    // tree; the processor holds this lock around that, and the name accessors hold it too.
    const juce::CriticalSection& getStateLock() const noexcept { return stateLock; }

    juce::AudioProcessorValueTreeState& apvts;
    juce::Random random;
    int currentFactoryIndex = -1;
    int randomCount = 0;

private:
    void setPresetValue (juce::StringRef parameterID, float plainValue);

    juce::CriticalSection stateLock;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
