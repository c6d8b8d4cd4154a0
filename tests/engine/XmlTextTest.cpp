#include <gtest/gtest.h>

#include "engine/StateChunk.h"
#include "engine/XmlText.h"
#include "tests/support/UntrustedXmlCases.h"

#include <string>

namespace
{
std::unique_ptr<juce::XmlElement> parse (const std::string& text)
{
    return parseXmlText (text.data(), text.size());
}

TEST (XmlText, ReadsConformingDocumentsWithinTheBoundsOnly)
{
    for (const auto& c : untrustedXmlCases())
    {
        const auto xml = parse (c.text);
        EXPECT_EQ (xml != nullptr, c.accepted) << c.what;

        if (xml != nullptr)
        {
            EXPECT_EQ (xml->getTagName(), "PARAMETERS") << c.what;
            EXPECT_EQ (xml->getStringAttribute ("presetName"), "Lu") << c.what;
        }
    }
}

TEST (XmlText, TreeHoldsTheElementsAndDecodedAttributesInOrder)
{
    const auto xml = parse ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PARAMETERS presetName=\"Mar&#233;e &amp; \xc3\xa9\xf0\x9f\x8c\x8a &#9;\">"
                            "text<PARAM id='rate' value=\"1.5\"/><!-- note --><PARAM id=\"mix\"><X a=\"b\"/></PARAM>"
                            "<OTHER/></PARAMETERS>");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), juce::String::fromUTF8 ("Mar\xc3\xa9" "e & \xc3\xa9\xf0\x9f\x8c\x8a \t"));

    // Text is left out: the state tree has nowhere to keep it.
    ASSERT_EQ (xml->getNumChildElements(), 3);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "PARAM");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "rate");
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("value"), "1.5");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("id"), "mix");
    EXPECT_EQ (xml->getChildElement (1)->getChildElement (0)->getStringAttribute ("a"), "b");
    EXPECT_EQ (xml->getChildElement (2)->getTagName(), "OTHER");
}

TEST (XmlText, DeepNestingIsRefusedOnASmallStack)
{
    const auto text = nested (100000);

    const auto chunk = stateChunkHolding (text);

    bool textRefused = false, chunkRefused = false;

    onSmallStack ([&]
    {
        textRefused = parse (text) == nullptr;
        chunkRefused = parseStateChunk (chunk.getData(), chunk.getSize()) == nullptr;
    });

    EXPECT_TRUE (textRefused);
    EXPECT_TRUE (chunkRefused);
}
} // namespace
