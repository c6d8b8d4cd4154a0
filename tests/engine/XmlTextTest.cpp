/*
 * Feeds XML text straight to parseXmlTree and checks the ValueTree it builds. The cases cover
 * which untrusted inputs it accepts, how attributes are decoded and kept, and that text and
 * comments drop out. Deep nesting must be refused rather than overflow a small stack, both when
 * parsed directly and when read through parseStateChunk.
 */
#include <gtest/gtest.h>

#include "engine/StateChunk.h"
#include "engine/XmlText.h"
#include "tests/support/UntrustedTreeCases.h"

#include <string>

namespace
{
// Passes a pointer and a length, so the text needs no terminator and may hold any bytes.
juce::ValueTree parse (const std::string& text)
{
    return parseXmlTree (text.data(), text.size());
}

TEST (XmlText, ReadsConformingDocumentsWithinTheBoundsOnly)
{
    for (const auto& c : untrustedXmlCases())
    {
        const auto tree = parse (c.text);
        EXPECT_EQ (tree.isValid(), c.accepted) << c.what;

        if (tree.isValid())
        {
            EXPECT_EQ (tree.getType().toString(), "PARAMETERS") << c.what;
            EXPECT_EQ (tree["presetName"].toString(), "Lu") << c.what;
        }
    }

    for (const auto& c : untrustedTreeCases())
    {
        const auto tree = parse (c.text);
        EXPECT_EQ (tree.isValid(), c.accepted) << c.what;

        if (tree.isValid())
        {
            EXPECT_EQ (tree["presetName"].toString(), juce::String (c.name)) << c.what;
        }
    }
}

TEST (XmlText, TreeHoldsTheElementsAndDecodedAttributesInOrder)
{
    // The declaration and the CRLF before the root are skipped, and &#233; and &amp; are decoded.
    // The raw UTF-8 bytes, a four-byte one among them, pass through, and &#9; stays a tab.
    const auto tree = parse ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PARAMETERS presetName=\"Mar&#233;e &amp; \xc3\xa9\xf0\x9f\x8c\x8a &#9;\">"
                             "text<PARAM id='rate' value=\"1.5\"/><!-- note --><PARAM id=\"mix\"><X a=\"b\"/></PARAM>"
                             "<OTHER/></PARAMETERS>");
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree["presetName"].toString(), juce::String::fromUTF8 ("Mar\xc3\xa9" "e & \xc3\xa9\xf0\x9f\x8c\x8a \t"));

    // Text is left out: the state tree has nowhere to keep it.
    ASSERT_EQ (tree.getNumChildren(), 3);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "PARAM");
    EXPECT_EQ (tree.getChild (0)["id"].toString(), "rate");
    // Values stay the text they were written as and are not turned into numbers.
    EXPECT_TRUE (tree.getChild (0)["value"].isString());
    EXPECT_EQ (tree.getChild (0)["value"].toString(), "1.5");
    EXPECT_EQ (tree.getChild (1)["id"].toString(), "mix");
    EXPECT_EQ (tree.getChild (1).getChild (0)["a"].toString(), "b");
    EXPECT_EQ (tree.getChild (2).getType().toString(), "OTHER");
}

// JUCE's own tree reader decodes an attribute whose name starts with "base64:" as binary data under
// the rest of its name; here every attribute is text under exactly its name.
TEST (XmlText, EachAttributeIsOneTextPropertyUnderItsOwnName)
{
    const auto tree = parse ("<PARAMETERS base64:=\"-1.\"><PARAM id=\"rate\" base64:value=\"4.AAAA\" value=\"3\"/></PARAMETERS>");
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getNumProperties(), 1);
    EXPECT_EQ (tree["base64:"].toString(), "-1.");

    const auto child = tree.getChild (0);
    ASSERT_EQ (child.getNumProperties(), 3);
    // Properties keep the order their attributes were written in, so base64:value comes second,
    // after id.
    EXPECT_EQ (child.getPropertyName (1).toString(), "base64:value");
    EXPECT_TRUE (child["base64:value"].isString());
    EXPECT_EQ (child["base64:value"].toString(), "4.AAAA");
    EXPECT_EQ (child["value"].toString(), "3");
}

TEST (XmlText, DeepNestingIsRefusedOnASmallStack)
{
    // Both readers must give an invalid tree for 100000 levels. The results go into flags because
    // the checks run only after the small-stack call returns.
    const auto text = nested (100000);

    const auto chunk = stateChunkHolding (text);

    bool textRefused = false, chunkRefused = false;

    onSmallStack ([&]
    {
        textRefused = ! parse (text).isValid();
        chunkRefused = ! parseStateChunk (chunk.getData(), chunk.getSize()).isValid();
    });

    EXPECT_TRUE (textRefused);
    EXPECT_TRUE (chunkRefused);
}
} // namespace
