// Writes arbitrary bytes to a preset file in the preset folder and loads it, as a user opening a
// damaged or hostile preset would. A file whose text JUCE's parser must not see (isSafeXmlText), that
// does not parse, or whose root isn't "PARAMETERS" in some letter case, is ignored: loadPresetFile
// returns false and every parameter, the preset name and the factory index stay as they were. Any
// other file loads: each of the 30 preset parameters takes the value of the first child that names
// it (0 when that value is missing or not a number) or its default, snapped into its range; the input
// gain and the mix stay; the name becomes the file's; and the audio stays finite.

#include "FuzzSupport.h"

#include "engine/XmlText.h"
#include "presets/PresetFolder.h"

#include <cstring>

namespace
{
std::unique_ptr<juce::XmlElement> presetDocument (const juce::File& file)
{
    const auto text = file.loadFileAsString();
    const auto* utf8 = text.toRawUTF8();
    return isSafeXmlText (utf8, std::strlen (utf8)) ? juce::parseXML (text) : nullptr;
}
} // namespace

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

    const auto document = presetDocument (file);
    const bool loaded = presets.loadPresetFile (file);

    if (document == nullptr || ! document->hasTagName ("PARAMETERS"))
    {
        fuzzCheck (! loaded, "an unreadable preset file was loaded");
        fuzzCheck (takeSnapshot (processor) == before && presets.currentFactoryIndex == factoryIndex,
                   "an unreadable preset file changed the state");
        return 0;
    }

    fuzzCheck (loaded, "a readable preset file was not loaded");
    checkParametersAndAudio (processor);

    const auto tree = juce::ValueTree::fromXml (*document);

    checkEachParameter (processor, before, [&tree] (const juce::RangedAudioParameter& parameter, float valueBefore)
    {
        const auto& id = parameter.getParameterID();

        if (id == "inGain" || id == "mix")
            return valueBefore;

        const auto child = tree.getChildWithProperty ("id", id);
        return child.isValid() ? snappedValue (parameter, numberOrZero (child.getProperty ("value")))
                               : defaultPlainValue (parameter);
    }, "a parameter does not hold the value that the preset file gives it");

    fuzzCheck (presets.getCurrentPresetName() == "Fuzzed" && presets.currentFactoryIndex == -1,
               "a loaded preset file did not name the settings");
    return 0;
}
