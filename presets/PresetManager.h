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

    // "Init" until a preset operation (or a restored state) names the settings. The name is kept
    // printable (printablePresetName), whoever sets it.
    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

    static const std::vector<FactoryPreset>& getFactoryPresets();
    void loadFactoryPreset (int index);

    // The preset files in the preset folder, sorted by name ignoring case; listed afresh on every call.
    juce::Array<juce::File> getUserPresetFiles() const;
    // Returns true when the file was written. Otherwise nothing changes: the name was empty once
    // cleaned, or no file name on some platform (isPortablePresetName), or the write failed.
    bool saveUserPreset (const juce::String& name);
    // Returns true when the file was applied; a file that cannot be read changes nothing.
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
