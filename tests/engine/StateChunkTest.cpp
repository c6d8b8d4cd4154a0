/*
 * Pins down the binary state chunk the processor saves and restores: a 4-byte magic, a
 * little-endian length, single-line UTF-8 XML and a trailing zero byte. Helpers save, restore,
 * rewrite the length field and build chunks from XML, and setDistinctState gives a donor whose
 * parameters and preset name all differ from a new instance, so a lost value shows. Tests check
 * the exact saved format, full round trips, that refused chunks leave the saved bytes unchanged,
 * which loose chunks are still taken, and how unknown content is carried into the next save. Texts
 * from the support case lists are run as well, some on a small stack.
 */
#include <gtest/gtest.h>

#include "engine/StateChunk.h"
#include "engine/VossmereAudioProcessor.h"
#include "tests/support/UntrustedTreeCases.h"

#include <functional>
#include <map>

namespace
{
// The name is non-ASCII and built from UTF-8, so every round trip must keep multi-byte characters
// intact.
const auto kPresetName = juce::String::fromUTF8 ("Marée lente");

juce::MemoryBlock saveState (VossmereAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

// Whether the processor took the chunk.
bool restoreState (VossmereAudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    // Returns whether the chunk was taken; tests that only look at the resulting state ignore the
    // answer.
    return processor.restoreState (chunk.getData(), (int) chunk.getSize());
}

juce::RangedAudioParameter& parameter (VossmereAudioProcessor& processor, const juce::String& id)
{
    // The id must name a known parameter, as the pointer is dereferenced unchecked.
    return *processor.apvts.getParameter (id);
}

// Moves every parameter well away from its default, each to a value of its own, so that a restore
// that drops or swaps parameters shows, and names a preset.
void setDistinctState (VossmereAudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = parameters[i];
        // Normalised values step 0.005 per index, so with 32 parameters they run from 0.8 down to
        // 0.645 for low defaults and from 0.2 up to 0.355 for high ones; within each side no two
        // indices share a value, so a swap shows.
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.8f - 0.005f * (float) i
                                                              : 0.2f + 0.005f * (float) i);
    }

    // The name is set straight on the state tree, where the saved chunk reads it from.
    processor.apvts.state.setProperty ("presetName", kPresetName, nullptr);
}

std::vector<float> plainValues (VossmereAudioProcessor& processor)
{
    std::vector<float> values;

    for (auto* p : processor.getParameters())
        values.push_back (dynamic_cast<juce::RangedAudioParameter&> (*p).convertFrom0to1 (p->getValue()));

    return values;
}

void setLengthField (juce::MemoryBlock& chunk, juce::uint32 length)
{
    // Writes the length little-endian into bytes 4 to 7, after the magic; 1000000 (0x000F4240)
    // becomes 40 42 0F 00. The chunk must already hold at least 8 bytes.
    auto* bytes = static_cast<juce::uint8*> (chunk.getData());

    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = (juce::uint8) (length >> (8 * i));
}

juce::MemoryBlock chunkFromXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    // Uses JUCE's own binary framing, the one the format test checks, so chunks made here differ
    // from saves only in their XML.
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

// A saved state that differs from a new instance in every parameter and in the preset name.
juce::MemoryBlock donorChunk()
{
    VossmereAudioProcessor donor;
    setDistinctState (donor);
    return saveState (donor);
}

TEST (StateChunk, NewInstanceSavesDefaultsAsSingleLineXmlInBinaryWrapper)
{
    VossmereAudioProcessor processor;

    // The block's previous contents must be replaced, not appended to.
    juce::MemoryBlock chunk (100000, true);
    processor.getStateInformation (chunk);

    // More than 9 bytes means at least one byte of text beyond the 8-byte header and the closing
    // zero.
    ASSERT_GT (chunk.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (chunk.getData());
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The length counts only the text: total size less 4 magic bytes, 4 length bytes and the zero
    // byte.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 (bytes + 8, (int) chunk.getSize() - 9);
    // Single-line output joins the declaration and the root with one space and has no line breaks,
    // tabs or double spaces anywhere.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t"));
    EXPECT_FALSE (text.contains ("  "));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // A new instance has no preset name, so none is written.
    EXPECT_FALSE (xml->hasAttribute ("presetName"));
    // One PARAM child per parameter, 32 in all, each with only id and value, holding the default
    // in plain units.
    EXPECT_EQ (xml->getNumChildElements(), 32);

    for (auto* p : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p);
        auto* child = xml->getChildByAttribute ("id", ranged.getParameterID());
        ASSERT_NE (child, nullptr) << ranged.getParameterID();
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getNumChildElements(), 0);
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), ranged.convertFrom0to1 (ranged.getDefaultValue()))
            << ranged.getParameterID();
    }
}

TEST (StateChunk, RestoresEveryParameterAndThePresetNameIntoAFreshInstance)
{
    VossmereAudioProcessor source;
    setDistinctState (source);

    const auto chunk = saveState (source);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), kPresetName);

    VossmereAudioProcessor restored;
    // Defaults are read first so each parameter can be shown to have actually changed.
    const auto defaults = plainValues (restored);
    restoreState (restored, chunk);

    const auto expected = plainValues (source);
    const auto actual = plainValues (restored);
    ASSERT_EQ (actual.size(), 32u);

    for (size_t i = 0; i < actual.size(); ++i)
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (restored.getParameters()[(int) i])->getParameterID();
        EXPECT_NE (expected[i], defaults[i]) << id;
        EXPECT_FLOAT_EQ (actual[i], expected[i]) << id;
        // The raw atomic value must agree with the parameter object, not only the normalised
        // value.
        EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue (id)->load(), expected[i]) << id;
    }

    EXPECT_EQ (restored.apvts.state.getProperty ("presetName").toString(), kPresetName);
}

TEST (StateChunk, RejectedChunksLeaveTheStateExactlyAsItWas)
{
    const auto valid = donorChunk();
    const auto validXml = juce::AudioProcessor::getXmlFromBinary (valid.getData(), (int) valid.getSize());
    ASSERT_NE (validXml, nullptr);

    auto withLength = [&valid] (juce::uint32 length)
    {
        auto chunk = valid;
        setLengthField (chunk, length);
        return chunk;
    };

    auto wrongMagic = valid;
    // Byte 3 is the last of the 4 magic bytes.
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    auto otherRoot = *validXml;
    otherRoot.setTagName ("PRESET");

    const auto validText = validXml->toString (juce::XmlElement::TextFormat().singleLine());
    // The cut falls at half the UTF-8 byte count, leaving the XML unclosed.
    const auto malformed = stateChunkHolding (validText.toStdString().substr (0, validText.getNumBytesAsUTF8() / 2));

    // Texts cut short, bytes that are not UTF-8, references XML does not define, a document type
    // declaring entities, an instruction inside the root.
    const auto unclosed = validText.upToLastOccurrenceOf ("</PARAMETERS>", false, false).toStdString();
    // Entity a expands to three copies of b, and the name attribute then refers to a.
    const auto withEntities = validText.replace ("?> <PARAMETERS",
                                                 "?> <!DOCTYPE PARAMETERS [<!ENTITY a \"&b;&b;&b;\"><!ENTITY b \"x\">]> <PARAMETERS")
                                       .replace ("presetName=\"", "presetName=\"&a;");

    auto strayByte = valid;
    // Adding the 12 characters of presetName=" reaches the name's first character; while the text
    // before it is ASCII, that character index equals the byte offset, and the 8 skips the header.
    const auto namePosition = validText.indexOf ("presetName=\"") + 12;
    static_cast<char*> (strayByte.getData())[8 + namePosition] = (char) 0xff;

    // Length fields 0xffffffff and 0x80000000 read as -1 and INT_MIN when taken as signed 32-bit
    // values; like a zero length, both must be refused.
    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "empty", juce::MemoryBlock() },
        { "header only (8 bytes)", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length 0", withLength (0) },
        { "length -1", withLength (0xffffffffu) },
        { "length INT_MIN", withLength (0x80000000u) },
        { "malformed XML", malformed },
        { "other root tag", chunkFromXml (otherRoot) },
        { "text ending inside a character", stateChunkHolding (unclosed + "\xc3") },
        { "text with a byte that is not UTF-8", strayByte },
        { "text ending inside a character reference", stateChunkHolding (unclosed + "&#x1F") },
        { "entity that reads past the text", stateChunkHolding ("<A>&<E>&#x;") },
        { "document type declaring entities", stateChunkHolding (withEntities.toStdString()) },
        { "processing instruction in the root", stateChunkHolding (unclosed + "<?x?>y</PARAMETERS>") },
    };

    VossmereAudioProcessor processor;
    // A changed parameter and a name make the prior state distinct from a new instance.
    parameter (processor, "depth").setValueNotifyingHost (0.9f);
    processor.apvts.state.setProperty ("presetName", "Avant", nullptr);
    const auto before = saveState (processor);

    for (const auto& [name, chunk] : cases)
    {
        EXPECT_FALSE (restoreState (processor, chunk)) << name;
        // Comparing whole saved chunks catches any partial change, whether to a parameter, the
        // name or extra content.
        EXPECT_EQ (saveState (processor), before) << name;
    }

    // The same bytes with their framing intact do restore, so the cases above fail on their fault alone.
    EXPECT_TRUE (restoreState (processor, valid));
    EXPECT_EQ (saveState (processor), valid);
}

TEST (StateChunk, AcceptsLenientChunksAndRestoresWhatTheyHold)
{
    using Mutation = std::function<void (juce::XmlElement&)>;

    struct Case
    {
        const char* name;
        Mutation mutate;
        juce::uint32 lengthField = 0; // 0 keeps the true length
    };

    const Case cases[] {
        { "lower-case root", [] (juce::XmlElement& xml) { xml.setTagName ("parameters"); } },
        { "length beyond the bytes present", [] (juce::XmlElement&) {}, 1000000 },
        { "no mix child", [] (juce::XmlElement& xml) { xml.removeChildElement (xml.getChildByAttribute ("id", "mix"), true); } },
        { "no preset name", [] (juce::XmlElement& xml) { xml.removeAttribute ("presetName"); } },
        { "unknown extra child", [] (juce::XmlElement& xml)
          {
              auto* extra = xml.createNewChildElement ("PARAM");
              extra->setAttribute ("id", "legacyTilt");
              extra->setAttribute ("value", 0.75);
          } },
    };

    const auto donor = donorChunk();
    VossmereAudioProcessor reference;
    // The donor restored into a fresh instance gives the values every lenient case should end
    // with.
    restoreState (reference, donor);
    const auto donorValues = plainValues (reference);
    const auto mixIndex = (size_t) parameter (reference, "mix").getParameterIndex();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        auto xml = juce::AudioProcessor::getXmlFromBinary (donor.getData(), (int) donor.getSize());
        c.mutate (*xml);
        auto chunk = chunkFromXml (*xml);
        if (c.lengthField != 0)
            setLengthField (chunk, c.lengthField);

        VossmereAudioProcessor processor;
        // mix is moved first so a chunk without a mix child shows that the prior value is kept
        // rather than reset.
        parameter (processor, "mix").setValueNotifyingHost (0.25f);
        processor.apvts.state.setProperty ("presetName", "Avant", nullptr);
        const auto mixBefore = plainValues (processor)[mixIndex];

        restoreState (processor, chunk);

        auto expected = donorValues;
        const bool hasMix = xml->getChildByAttribute ("id", "mix") != nullptr;
        // Only a missing mix child alters the expectation; every other parameter comes from the
        // donor.
        if (! hasMix)
            expected[mixIndex] = mixBefore;

        EXPECT_EQ (plainValues (processor), expected);

        const bool hasName = xml->hasAttribute ("presetName");
        // A chunk without a name must remove the Avant set above, not keep it.
        EXPECT_EQ (processor.apvts.state.hasProperty ("presetName"), hasName);
        if (hasName)
        {
            EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), kPresetName);
        }

        // Whatever the chunk held beyond the known parameters travels on with the next save.
        const auto saved = saveState (processor);
        const auto resaved = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (resaved, nullptr);
        // The save holds the 32 known parameters plus any extra child the chunk had, so the count
        // is the larger of 32 and the chunk's own count.
        EXPECT_EQ (resaved->getNumChildElements(), juce::jmax (32, xml->getNumChildElements()));

        if (auto* extra = xml->getChildByAttribute ("id", "legacyTilt"))
        {
            auto* kept = resaved->getChildByAttribute ("id", "legacyTilt");
            ASSERT_NE (kept, nullptr);
            EXPECT_EQ (kept->getDoubleAttribute ("value"), extra->getDoubleAttribute ("value"));
        }
    }
}
TEST (StateChunk, ValueTextsThatAreNotNumbersReadAsZeroAndInfinitiesAsTheRangeEnds)
{
    // Not-a-number spellings in three cases, a non-number and both signed infinities.
    const std::pair<const char*, const char*> values[] {
        { "rate", "nan" }, { "depth", "-NaN" }, { "resonance", "NAN" }, { "mix", "abc" },
        { "areaLow", "inf" }, { "outGain", "-inf" },
    };

    juce::XmlElement xml ("PARAMETERS");
    for (const auto& [id, text] : values)
    {
        auto* child = xml.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", text);
    }

    VossmereAudioProcessor processor;
    restoreState (processor, chunkFromXml (xml));

    // Plain values after the restore; the infinities land on areaLow's top end and outGain's
    // bottom end.
    const std::pair<const char*, float> expected[] {
        { "rate", 0.0f }, { "depth", 0.0f }, { "resonance", 0.7f }, { "mix", 0.0f },
        { "areaLow", 20000.0f }, { "outGain", -24.0f },
    };

    for (const auto& [id, value] : expected)
    {
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(), value) << id;
        // The raw value and the parameter object are both checked so the two views cannot
        // disagree.
        EXPECT_FLOAT_EQ (parameter (processor, id).convertFrom0to1 (parameter (processor, id).getValue()), value) << id;
    }
}

// Whatever a restore takes, a save gives back: the next restore, into any instance, ends with the
// same parameters and name.
TEST (StateChunk, RestoresOnlyTheTextsItReadsAndSavesThemBackWhole)
{
    for (const auto& c : untrustedXmlCases())
    {
        SCOPED_TRACE (c.what);

        VossmereAudioProcessor processor;
        setDistinctState (processor);
        const auto before = saveState (processor);

        // On a thread with a small stack, as a host may restore a project from one.
        auto taken = ! c.accepted;
        onSmallStack ([&] { taken = restoreState (processor, stateChunkHolding (c.text)); });
        EXPECT_EQ (taken, c.accepted);

        if (! c.accepted)
        {
            // A refused text must leave the saved bytes unchanged.
            EXPECT_EQ (saveState (processor), before);
            continue;
        }

        // Every accepted case carries the preset name Lu.
        EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "Lu");

        VossmereAudioProcessor other;
        // Saving and restoring into a new instance must reproduce the values, so whatever was
        // taken is saved whole.
        restoreState (other, saveState (processor));
        EXPECT_EQ (plainValues (other), plainValues (processor));
        EXPECT_EQ (other.apvts.state.getProperty ("presetName").toString(), "Lu");
    }
}

// Each parameter's value in a saved state, as text, and how many children name it.
std::map<juce::String, std::pair<juce::String, int>> savedValueTexts (VossmereAudioProcessor& processor,
                                                                      const juce::MemoryBlock& chunk)
{
    // Children whose id is not a parameter are skipped; a repeated id keeps the last child's text
    // and counts above 1, and an unreadable chunk gives an empty map.
    std::map<juce::String, std::pair<juce::String, int>> texts;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());

    if (xml != nullptr)
    {
        for (auto* child : xml->getChildIterator())
        {
            const auto id = child->getStringAttribute ("id");

            if (processor.apvts.getParameter (id) != nullptr)
            {
                texts[id].first = child->getStringAttribute ("value");
                ++texts[id].second;
            }
        }
    }

    return texts;
}

// Trees aimed past the reader: each parameter is bound to the first child naming it, every value is
// saved afresh, and the next save, made after one restore or two, restores the same anywhere.
TEST (StateChunk, TakesOnlyTreesWhoseSavesAreReadAgain)
{
    for (const auto& c : untrustedTreeCases())
    {
        SCOPED_TRACE (c.what);

        VossmereAudioProcessor processor;
        setDistinctState (processor);
        const auto before = saveState (processor);
        const auto chunk = stateChunkHolding (c.text);

        restoreState (processor, chunk);

        if (! c.acceptedAsChunk)
        {
            EXPECT_EQ (saveState (processor), before);
            continue;
        }

        for (const auto& [id, value] : c.values)
        {
            auto& p = parameter (processor, id);
            // The expected value is the case's number brought through convertTo0to1 and back, so
            // it compares in the form the parameter can actually hold.
            EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getValue()), p.convertFrom0to1 (p.convertTo0to1 ((float) value))) << id;
        }

        EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), juce::String (c.name));

        const auto saved = saveState (processor);
        const auto texts = savedValueTexts (processor, saved);
        // Exactly the 32 known parameters appear, each once, with value texts of at most 25
        // characters.
        EXPECT_EQ (texts.size(), 32u);

        for (const auto& [id, text] : texts)
        {
            EXPECT_EQ (text.second, 1) << id;
            EXPECT_LE (text.first.length(), 25) << id;
        }

        // A host may restore one project twice.
        const auto restoredOnce = plainValues (processor);
        // Restoring the same chunk a second time must give the same values.
        restoreState (processor, chunk);
        EXPECT_EQ (plainValues (processor), restoredOnce);
        EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), juce::String (c.name));

        VossmereAudioProcessor other;
        restoreState (other, saveState (processor));
        EXPECT_EQ (plainValues (other), restoredOnce);
        EXPECT_EQ (other.apvts.state.getProperty ("presetName").toString(), juce::String (c.name));
    }
}

// What the plug-in doesn't know of a state travels on with it as the text it was, whatever its name.
TEST (StateChunk, KeepsForeignAttributesAsTheirText)
{
    VossmereAudioProcessor processor;
    // Prefixed attribute names, one ending at its colon, and an escaped quote must pass through;
    // multiply's 3 comes from value, not from base64:value.
    restoreState (processor, stateChunkHolding ("<PARAMETERS presetName=\"Lu\" base64:=\"-1.\">"
                                                "<PARAM id=\"multiply\" base64:value=\".\" value=\"3\" note=\"&quot;x&quot;\"/>"
                                                "<EXTRA base64:a=\"AAAA\"/></PARAMETERS>"));
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("multiply")->load(), 3.0f);

    const auto saved = saveState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("base64:"), "-1.");

    const auto* multiply = xml->getChildByAttribute ("id", "multiply");
    ASSERT_NE (multiply, nullptr);
    // id, base64:value, value and note all survive, and the escaped quotes come back as plain
    // quote characters.
    EXPECT_EQ (multiply->getNumAttributes(), 4);
    EXPECT_EQ (multiply->getStringAttribute ("base64:value"), ".");
    EXPECT_FLOAT_EQ ((float) multiply->getDoubleAttribute ("value"), 3.0f);
    EXPECT_EQ (multiply->getStringAttribute ("note"), "\"x\"");

    const auto* extra = xml->getChildByName ("EXTRA");
    ASSERT_NE (extra, nullptr);
    EXPECT_EQ (extra->getStringAttribute ("base64:a"), "AAAA");
}

// Whatever the plug-in has written reads back the same: the state of every factory preset, one named
// with accented and typographic characters, and the saved states among the fuzz seeds.
TEST (StateChunk, EveryStateThePluginWritesRestores)
{
    VossmereAudioProcessor source;

    auto checkRoundTrip = [&source] (const char* what)
    {
        SCOPED_TRACE (what);
        VossmereAudioProcessor restored;
        restoreState (restored, saveState (source));
        EXPECT_EQ (plainValues (restored), plainValues (source));
        EXPECT_EQ (restored.apvts.state.getProperty ("presetName").toString(),
                   source.apvts.state.getProperty ("presetName").toString());
    };

    // Each factory preset is saved and restored into a fresh instance, with the trace naming the
    // preset.
    for (int i = 0; i < (int) source.presetManager.getFactoryPresets().size(); ++i)
    {
        source.presetManager.loadFactoryPreset (i);
        checkRoundTrip (source.presetManager.getCurrentPresetName().toRawUTF8());
    }

    setDistinctState (source);
    source.presetManager.setCurrentPresetName (typographicPresetName());
    checkRoundTrip ("typographic name");

    // VOSSMERE_FUZZ_SEEDS is a macro naming a directory; its state seeds below must each load and
    // parse.
    const auto seeds = juce::File (VOSSMERE_FUZZ_SEEDS).getChildFile ("state");

    for (const auto* name : { "default.bin", "named.bin", "long-length-field.bin", "lowercase-root.bin",
                              "missing-mix.bin", "unknown-child.bin", "deep-16.bin" })
    {
        juce::MemoryBlock chunk;
        ASSERT_TRUE (seeds.getChildFile (name).loadFileAsData (chunk)) << name;
        // Each seed is read against source's parameter tree and must give a value.
        EXPECT_TRUE (readStateChunk (chunk.getData(), (int) chunk.getSize(), source.apvts).has_value()) << name;
    }
}
} // namespace
