// Hands arbitrary bytes to setStateInformation, as a host restoring a damaged or foreign project
// would. A chunk that is refused (its framing, its text, its root tag, or the size of its next save)
// must leave every parameter and the preset name exactly as they were. An accepted one sets each
// parameter from the last child that names it (its default when that child has no value, 0 when the
// value is not a number), leaves parameters it doesn't name alone, and takes its preset name; every
// value stays inside its range, the audio stays finite, and the state saves and restores whole.

#include "FuzzSupport.h"

#include "engine/StateChunk.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;

    auto& processor = fuzzedProcessor();
    const auto before = takeSnapshot (processor);
    const auto xml = parseStateChunk (data, size);
    const bool accepted = readStateChunk (data, (int) size, processor.apvts).has_value();
    fuzzCheck (! accepted || (xml != nullptr && xml->hasTagName ("PARAMETERS")), "a chunk without a state was taken");

    processor.setStateInformation (data, (int) size);

    if (! accepted)
    {
        fuzzCheck (takeSnapshot (processor) == before, "a rejected chunk changed the state");
        return 0;
    }

    checkParametersAndAudio (processor);

    const auto tree = juce::ValueTree::fromXml (*xml);

    checkEachParameter (processor, before, [&tree] (const juce::RangedAudioParameter& parameter, float valueBefore)
    {
        auto expected = valueBefore;

        for (const auto& child : tree)
            if (child.getProperty ("id").toString() == parameter.getParameterID())
                expected = child.hasProperty ("value") ? snappedValue (parameter, numberOrZero (child.getProperty ("value")))
                                                       : defaultPlainValue (parameter);

        return expected;
    }, "a parameter does not hold the value that the chunk gives it");

    const auto after = takeSnapshot (processor);
    fuzzCheck (after.hasName == tree.hasProperty ("presetName")
                   && after.name == tree.getProperty ("presetName").toString(),
               "the preset name is not the chunk's");

    checkSaveAndRestore (processor);
    return 0;
}
