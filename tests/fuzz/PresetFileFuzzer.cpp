// Writes arbitrary bytes to a preset file in the preset folder and loads it, as a user opening a
// damaged or hostile preset would. A file that is refused (readPresetFile), or whose root isn't
// "PARAMETERS" in some letter case, is ignored: loadPresetFile returns false and every parameter, the
// preset name and the factory index stay as they were. Any other file loads: each of the 30 preset
// parameters takes the value of the first child that names it (0 when that value is missing or not a
// number) or its default, snapped into its range; the input gain and the mix stay; the name becomes
// the file's; the audio stays finite; and the settings save and restore whole, as a host's state and
// as a preset file of their own.

#include "FuzzSupport.h"

#include "presets/PresetFolder.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzzedProcessor();
    auto& presets = processor.presetManager;

    // Every input starts from a factory preset of its own, so that a run can be repeated input by input.
    presets.loadFactoryPreset ((int) (size % 10));
    const auto before = takeSnapshot (processor);
    const auto factoryIndex = presets.currentFactoryIndex;

    const auto file = getPresetFolder().getChildFile ("Fuzzed.vmpreset");
    fuzzCheck (file.replaceWithData (data, size), "the preset file could not be written");

    const auto document = readPresetFile (file);
    const bool loaded = presets.loadPresetFile (file);

    if (! document.getType().toString().equalsIgnoreCase ("PARAMETERS"))
    {
        fuzzCheck (! loaded, "an unreadable preset file was loaded");
        fuzzCheck (takeSnapshot (processor) == before && presets.currentFactoryIndex == factoryIndex,
                   "an unreadable preset file changed the state");
        return 0;
    }

    fuzzCheck (loaded, "a readable preset file was not loaded");
    checkParametersAndAudio (processor);

    checkEachParameter (processor, before, [&document] (const juce::RangedAudioParameter& parameter, float valueBefore)
    {
        const auto& id = parameter.getParameterID();

        if (id == "inGain" || id == "mix")
            return valueBefore;

        const auto child = document.getChildWithProperty ("id", id);
        return child.isValid() ? snappedValue (parameter, numberOrZero (child.getProperty ("value")))
                               : defaultPlainValue (parameter);
    }, "a parameter does not hold the value that the preset file gives it");

    fuzzCheck (presets.getCurrentPresetName() == "Fuzzed" && presets.currentFactoryIndex == -1,
               "a loaded preset file did not name the settings");

    checkSaveAndRestore (processor);

    checkPresetSaveAndLoad (processor, "Fuzzed", (int) ((size + 1) % 10));
    return 0;
}
