#include <gtest/gtest.h>

#include "engine/XmlText.h"

#include <string>

namespace
{
bool isSafe (const std::string& text)
{
    return isSafeXmlText (text.data(), text.size());
}

// The guard lets through the references the plug-in writes and nothing else that starts with '&':
// JUCE's parser reads past its buffer on several of the others ("<A>&<E>&#x;" is the shortest known).
TEST (XmlText, AcceptsOnlyWellFormedReferencesToAllowedCharacters)
{
    const char* accepted[] {
        "<P n=\"a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;\"/>",
        "<P n=\"Mar&#233;e &#xe9;&#xE9; &#9;&#10;&#13; &#x10FFFF; &#65533; &#x0041; &#00000065;\"/>",
        "<P>&amp;</P>",
        "<P n=\"no reference at all\"/>",
    };

    for (const auto* text : accepted)
        EXPECT_TRUE (isSafe (text)) << text;

    const char* refused[] {
        "<A>&<E>&#x;",
        "<P n=\"&\"/>",
        "<P n=\"a & b\"/>",
        "<P n=\"&amp\"/>",
        "<P n=\"&AMP;\"/>",
        "<P n=\"&nbsp;\"/>",
        "<P n=\"&<E>;\"/>",
        "<P n=\"&#;\"/>",
        "<P n=\"&#x;\"/>",
        "<P n=\"&#X41;\"/>",
        "<P n=\"&#x4G;\"/>",
        "<P n=\"&#4a;\"/>",
        "<P n=\"&#65\"/>",
        "<P n=\"&#x41",
        "<P n=\"&#x1F",
        "<P n=\"&#0;\"/>",
        "<P n=\"&#1;\"/>",
        "<P n=\"&#xD800;\"/>",
        "<P n=\"&#xFFFE;\"/>",
        "<P n=\"&#x110000;\"/>",
        "<P n=\"&#x000000041;\"/>",
        "<P n=\"&#0000000000065;\"/>",
        "<P n=\"&#99999999999999999999;\"/>",
        "<P/>&",
    };

    for (const auto* text : refused)
        EXPECT_FALSE (isSafe (text)) << text;
}

TEST (XmlText, RefusesDocumentTypesInstructionsAndBrokenUtf8)
{
    EXPECT_TRUE (isSafe ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <P/>"));
    EXPECT_TRUE (isSafe ("<P/>\0<?x?>&" + std::string (1, '\0')));

    EXPECT_FALSE (isSafe ("<!DOCTYPE P [<!ENTITY a \"x\">]><P n=\"&a;\"/>"));
    EXPECT_FALSE (isSafe ("<P><?x?>y</P>"));
    EXPECT_FALSE (isSafe ("<P n=\"\xc3\"/>"));
    EXPECT_FALSE (isSafe ("<P n=\"\xff\"/>"));
}
} // namespace
