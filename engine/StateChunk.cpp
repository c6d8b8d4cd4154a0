#include "engine/StateChunk.h"

#include "engine/Parameters.h"
#include "engine/XmlText.h"

#include <cstdint>
#include <set>

namespace
{
const juce::Identifier idProperty { "id" }, valueProperty { "value" }, presetNameProperty { "presetName" };

// The longest text a save writes for a parameter's value, a double: a sign, 17 digits, a point and
// an exponent.
constexpr size_t longestValueText = 25;
// The longest preset name the plug-in gives the settings itself, in UTF-8: a typed name of at most
// 128 characters, or a preset file's name of at most 255 UTF-16 units.
constexpr size_t longestOwnNameText = 1024;

// The longest document that JUCE's writer makes of a tree within the readers' bounds. That is the
// wrapped form of a preset file (a chunk's single line is shorter) with every element and every
// attribute on a line of its own: a line end, an indent of two spaces per level, the element's
// "<name" and its "/>" or ">", line end, indent and "</name>"; a line end, an indent past the
// element's name and ' name="value"' for an attribute; each byte of a value written as at most six
// ('"' as "&quot;"); the declaration and the line ends around it.
constexpr size_t longestSavedText()
{
    constexpr size_t indent = 2 * (maxXmlDepth - 1), name = maxXmlNameBytes;
    constexpr size_t element = (2 + indent + 1 + name + 1) + (2 + indent + 2 + name + 1);
    constexpr size_t attribute = (2 + indent + name + 1) + (1 + name + 2 + 1);
    constexpr size_t declaration = 38 + 4 + 2;
    return declaration + maxXmlElements * element + maxXmlAttributesInAll * attribute + 6 * maxXmlAttributeTextBytes;
}

static_assert (longestSavedText() <= maxXmlTextBytes,
               "whatever the plug-in writes of a tree within the readers' bounds must be read again");

// Elements, attributes (in all and on one element) and bytes of attribute text in a tree and all its
// children.
struct Breadth
{
    int elements = 0, attributes = 0, attributesOnOne = 0;
    size_t attributeText = 0;

    void add (const juce::ValueTree& tree)
    {
        ++elements;
        attributes += tree.getNumProperties();
        attributesOnOne = juce::jmax (attributesOnOne, tree.getNumProperties());

        for (int i = 0; i < tree.getNumProperties(); ++i)
            attributeText += (size_t) tree[tree.getPropertyName (i)].toString().getNumBytesAsUTF8();

        for (const auto& child : tree)
            add (child);
    }
};

// Whether every save of the restored tree stays within the readers' bounds, so that it is read
// again: a chunk the host stores, or a preset file saved from these settings. A save writes the tree
// as it is, but for each parameter's value, written afresh, and the preset name, which the plug-in
// may set (on the root, where it is counted even while absent). Both are counted at their longest.
// Names and depth don't change, and every bound child holds a value already.
bool savesCanBeRead (const juce::ValueTree& restored, const juce::AudioProcessorValueTreeState& state)
{
    Breadth breadth;
    breadth.add (restored);

    for (const auto& child : restored)
        if (state.getParameter (child[idProperty].toString()) != nullptr)
            breadth.attributeText += longestValueText
                                   - juce::jmin (longestValueText, (size_t) child[valueProperty].toString().getNumBytesAsUTF8());

    const auto nameText = (size_t) restored[presetNameProperty].toString().getNumBytesAsUTF8();
    auto rootAttributes = restored.getNumProperties();

    if (! restored.hasProperty (presetNameProperty))
    {
        ++rootAttributes;
        ++breadth.attributes;
    }

    breadth.attributeText += juce::jmax (nameText, longestOwnNameText) - nameText;

    return breadth.elements <= maxXmlElements && breadth.attributes <= maxXmlAttributesInAll
        && breadth.attributesOnOne <= maxXmlAttributes && rootAttributes <= maxXmlAttributes
        && breadth.attributeText <= maxXmlAttributeTextBytes;
}

// JUCE's parameter state binds each parameter to the last child naming it, and writes its value back
// only when it reads as another number than the text there, so a text read was written again as it
// was, however long. Here each parameter keeps the first child naming it, as a preset file's load
// does, with the value it takes (its text read as a number, then snapped into its range) as a number.
void bindEachParameterOnce (juce::ValueTree& restored, const juce::AudioProcessorValueTreeState& state)
{
    std::set<juce::String> bound;

    for (int i = 0; i < restored.getNumChildren();)
    {
        auto child = restored.getChild (i);
        const auto id = child[idProperty].toString();
        const auto* parameter = state.getParameter (id);

        if (parameter == nullptr)
        {
            ++i;
            continue;
        }

        if (! bound.insert (id).second)
        {
            restored.removeChild (i, nullptr);
            continue;
        }

        const auto value = child.hasProperty (valueProperty) ? numberOrZero (child[valueProperty])
                                                             : defaultPlainValue (*parameter);
        child.setProperty (valueProperty, (double) parameter->convertFrom0to1 (parameter->convertTo0to1 (value)), nullptr);
        ++i;
    }

    // A parameter that the chunk doesn't mention keeps its current value. The parameter state would
    // reset it to its default when it adds the missing child itself.
    for (auto* parameter : state.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || bound.count (ranged->getParameterID()) != 0)
            continue;

        const auto& id = ranged->getParameterID();
        restored.appendChild (juce::ValueTree ("PARAM", { { idProperty, id },
                                                          { valueProperty, state.getRawParameterValue (id)->load() } }),
                              nullptr);
    }
}
} // namespace

void writeStateChunk (const juce::ValueTree& state, juce::MemoryBlock& destData)
{
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

juce::ValueTree parseStateChunk (const void* data, size_t sizeInBytes)
{
    constexpr std::uint32_t magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = (std::int32_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    return parseXmlTree (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, (size_t) length));
}

bool holdsParameterState (const juce::ValueTree& document, const juce::ValueTree& state)
{
    return document.isValid() && document.getType().toString().equalsIgnoreCase (state.getType().toString());
}

std::optional<juce::ValueTree> readStateChunk (const void* data, int sizeInBytes,
                                               const juce::AudioProcessorValueTreeState& state)
{
    if (sizeInBytes < 0)
        return std::nullopt;

    auto restored = parseStateChunk (data, (size_t) sizeInBytes);

    if (! holdsParameterState (restored, state.state))
        return std::nullopt;

    bindEachParameterOnce (restored, state);

    if (! savesCanBeRead (restored, state))
        return std::nullopt;

    return restored;
}
