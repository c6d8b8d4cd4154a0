#include "engine/StateChunk.h"

#include "engine/XmlText.h"

#include <cmath>

void writeStateChunk (const juce::ValueTree& state, juce::MemoryBlock& destData)
{
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

bool stateChunkTextIsSafe (const void* data, size_t sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    return length <= 0 || isSafeXmlText (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, (size_t) length));
}

std::optional<juce::ValueTree> readStateChunk (const void* data, int sizeInBytes,
                                               const juce::AudioProcessorValueTreeState& state)
{
    if (sizeInBytes < 0 || ! stateChunkTextIsSafe (data, (size_t) sizeInBytes))
        return std::nullopt;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (state.state.getType()))
        return std::nullopt;

    auto restored = juce::ValueTree::fromXml (*xml);

    // JUCE reads the text "nan" as a NaN, which no range clamps and which would reach the audio.
    // It counts as 0, like any other value text that isn't a number.
    for (auto child : restored)
        if (state.getParameter (child.getProperty ("id").toString()) != nullptr
            && std::isnan ((double) child.getProperty ("value")))
            child.setProperty ("value", 0.0, nullptr);

    // A parameter that the chunk doesn't mention keeps its current value. The parameter state
    // would reset it to its default when it adds the missing child itself.
    for (auto* parameter : state.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || restored.getChildWithProperty ("id", ranged->getParameterID()).isValid())
            continue;

        const auto& id = ranged->getParameterID();
        restored.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                          { "value", state.getRawParameterValue (id)->load() } }),
                              nullptr);
    }

    return restored;
}
