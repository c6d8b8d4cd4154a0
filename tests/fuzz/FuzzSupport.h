#pragma once

#include "engine/Parameters.h"
#include "engine/VossmereAudioProcessor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// libFuzzer's entry points, defined by each fuzz target.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// What a fuzz input can change: every parameter's plain value and the preset name.
struct StateSnapshot
{
    std::vector<float> values;
    bool hasName = false;
    juce::String name;

    bool operator== (const StateSnapshot& other) const
    {
        return values == other.values && hasName == other.hasName && name == other.name;
    }
};

// The processor that every input of the run is given, made on the first call: HOME points at a
// fresh folder (removed at exit), so presets are read and written there only, and JUCE is started.
VossmereAudioProcessor& fuzzedProcessor();

StateSnapshot takeSnapshot (VossmereAudioProcessor&);

// Saves the processor's state as a host does and restores it into a second instance, which must be
// left with the same parameters and preset name: whatever the plug-in has taken, it can give back.
void checkSaveAndRestore (VossmereAudioProcessor&);

// Saves the settings as a user preset under `name`, loads factory preset `factoryIndex`, then loads
// the user preset back, which must give the same settings under that name: whatever the plug-in has
// taken, a preset saved from it loads.
void checkPresetSaveAndLoad (VossmereAudioProcessor&, const juce::String& name, int factoryIndex);

// A failed check aborts, which libFuzzer reports as a crash and saves the input.
void fuzzCheck (bool condition, const char* what);

// The plain value a parameter ends with when it is set to plainValue: snapped into its range.
float snappedValue (const juce::RangedAudioParameter&, float plainValue);

// Whether a parameter's value is what a set to `expected` gives, allowing for one step of rounding.
bool holdsValue (const juce::RangedAudioParameter&, float actual, float expected);

// The processor holds the snapshot's parameters (allowing for one step of rounding) and preset name.
void checkSameSettings (VossmereAudioProcessor&, const StateSnapshot& expected, const char* what);

// Checks every parameter against the value that expectedValue gives it, from its value before.
void checkEachParameter (VossmereAudioProcessor&, const StateSnapshot& before,
                         const std::function<float (const juce::RangedAudioParameter&, float valueBefore)>& expectedValue,
                         const char* what);

// Every parameter is finite and inside its range, and a block of noise comes out finite.
void checkParametersAndAudio (VossmereAudioProcessor&);
