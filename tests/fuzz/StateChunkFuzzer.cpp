// Hands arbitrary bytes to setStateInformation, as a host restoring a damaged or foreign project
// would. A chunk that the binary wrapper or the root-tag check refuses, or whose text JUCE's parser
// must not see (isSafeXmlText), must leave every parameter and
// the preset name exactly as they were. An accepted one sets each parameter from the last child that
// names it (its default when that child has no value, 0 when the value is not a number), leaves parameters it doesn't name alone, and
// takes its preset name; every value stays inside its range and the audio stays finite.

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
    const auto xml = stateChunkTextIsSafe (data, size) ? juce::AudioProcessor::getXmlFromBinary (data, (int) size) : nullptr;

    processor.setStateInformation (data, (int) size);

    if (xml == nullptr || ! xml->hasTagName ("PARAMETERS"))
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
    return 0;
}
