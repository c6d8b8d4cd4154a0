#include "engine/StateChunk.h"

#include "engine/XmlText.h"

#include <cmath>
#include <cstdint>

namespace
{
// Counts the bytes written to it and keeps none.
class ByteCounter : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return count; }

    bool write (const void*, size_t numBytes) override
    {
        count += (juce::int64) numBytes;
        return true;
    }

    bool writeRepeatedByte (juce::uint8, size_t numBytes) override { return write (nullptr, numBytes); }

private:
    juce::int64 count = 0;
};

// The size of the text writeStateChunk makes of a tree.
juce::int64 savedTextSize (const juce::ValueTree& tree)
{
    ByteCounter counter;

    if (const auto xml = tree.createXml())
        xml->writeTo (counter, juce::XmlElement::TextFormat().singleLine());

    return counter.getPosition();
}

// The size of a parameter's ` value="..."` as a save writes it, 0 when there is none.
juce::int64 valueAttributeSize (const juce::ValueTree& child)
{
    const juce::Identifier value ("value");

    if (! child.hasProperty (value))
        return 0;

    const juce::ValueTree bare ("P");
    static const auto bareSize = savedTextSize (bare);
    return savedTextSize (bare.createCopy().setProperty (value, child[value], nullptr)) - bareSize;
}

// A save writes each parameter's value afresh, as a double: at most ` value="` and 25 characters.
constexpr juce::int64 longestValueAttribute = 48;

// Whether the chunk that the next save makes of this tree will be read again. That save writes
// each parameter's value afresh, perhaps longer than the text it was read from, so a tree is
// counted with the longest value text in each parameter's place. The count does not change from
// one save and restore to the next, so a state that was read once is read again every time.
bool nextSaveCanBeRead (const juce::ValueTree& restored, const juce::AudioProcessorValueTreeState& state)
{
    auto size = savedTextSize (restored);

    for (auto* parameter : state.processor.getParameters())
        if (const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            size += longestValueAttribute
                  - valueAttributeSize (restored.getChildWithProperty ("id", ranged->getParameterID()));

    return size <= (juce::int64) maxXmlTextBytes;
}
} // namespace

void writeStateChunk (const juce::ValueTree& state, juce::MemoryBlock& destData)
{
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, size_t sizeInBytes)
{
    constexpr std::uint32_t magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto length = (std::int32_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return nullptr;

    return parseXmlText (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, (size_t) length));
}

std::optional<juce::ValueTree> readStateChunk (const void* data, int sizeInBytes,
                                               const juce::AudioProcessorValueTreeState& state)
{
    if (sizeInBytes < 0)
        return std::nullopt;

    const auto xml = parseStateChunk (data, (size_t) sizeInBytes);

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

    if (! nextSaveCanBeRead (restored, state))
        return std::nullopt;

    return restored;
}
