// Hands arbitrary bytes to setStateInformation, as a host restoring a damaged or foreign project
// would. A chunk that is refused (its framing, its text, its root tag, or a save that could not be
// read again) must leave every parameter and the preset name exactly as they were. An accepted one
// sets each parameter from the first child that names it (its default when that child has no value,
// 0 when the value is not a number), leaves parameters it doesn't name alone, and takes its preset
// name; every value stays inside its range and the audio stays finite. Restored twice, it gives the
// same settings; its save restores whole into another instance; and a user preset saved from it
// loads back to the same settings.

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
    const auto document = parseStateChunk (data, size);
    const bool accepted = readStateChunk (data, (int) size, processor.apvts).has_value();
    fuzzCheck (! accepted || document.getType().toString().equalsIgnoreCase ("PARAMETERS"), "a chunk without a state was taken");

    fuzzCheck (processor.restoreState (data, (int) size) == accepted, "the restore answers other than whether it took the chunk");

    if (! accepted)
    {
        fuzzCheck (takeSnapshot (processor) == before, "a rejected chunk changed the state");
        return 0;
    }

    checkParametersAndAudio (processor);

    checkEachParameter (processor, before, [&document] (const juce::RangedAudioParameter& parameter, float valueBefore)
    {
        const auto child = document.getChildWithProperty ("id", parameter.getParameterID());

        if (! child.isValid())
            return valueBefore;

        return child.hasProperty ("value") ? snappedValue (parameter, numberOrZero (child.getProperty ("value")))
                                           : defaultPlainValue (parameter);
    }, "a parameter does not hold the value that the chunk gives it");

    const auto after = takeSnapshot (processor);
    fuzzCheck (after.hasName == document.hasProperty ("presetName")
                   && after.name == document.getProperty ("presetName").toString(),
               "the preset name is not the chunk's");

    // A host may restore one project twice.
    processor.setStateInformation (data, (int) size);
    checkSameSettings (processor, after, "a chunk restored twice gives other settings than restored once");

    checkSaveAndRestore (processor);
    checkPresetSaveAndLoad (processor, "Fuzzed state", (int) (size % 10));
    return 0;
}
