#pragma once

#include "engine/XmlText.h"

#include <functional>
#include <string>
#include <vector>

// Texts that a saved project or a preset file could hold, and whether the plug-in reads them. Every
// accepted one is a "PARAMETERS" document naming the preset "Lu", so that the state chunk and the
// preset file readers take it too; every refused one must leave the settings alone in both.
struct UntrustedXmlCase
{
    const char* what;
    std::string text;
    bool accepted;
};

inline std::string repeated (const std::string& piece, size_t times)
{
    std::string result;
    result.reserve (piece.size() * times);

    for (size_t i = 0; i < times; ++i)
        result += piece;

    return result;
}

// A document whose root holds `depth` levels of elements in all, each closed properly.
inline std::string nested (size_t depth)
{
    return "<PARAMETERS presetName=\"Lu\">" + repeated ("<a>", depth - 1) + repeated ("</a>", depth - 1)
         + "</PARAMETERS>";
}

inline std::string withAttributes (size_t count)
{
    std::string attributes;

    for (size_t i = 1; i < count; ++i)
        attributes += " a" + std::to_string (i) + "=\"\"";

    return "<PARAMETERS presetName=\"Lu\"" + attributes + "/>";
}

// A document of exactly `bytes` bytes, padded with text inside the root.
inline std::string ofSize (size_t bytes)
{
    const std::string start = "<PARAMETERS presetName=\"Lu\">", end = "</PARAMETERS>";
    return start + std::string (bytes - start.size() - end.size(), 'x') + end;
}

inline const std::vector<UntrustedXmlCase>& untrustedXmlCases()
{
    static const std::vector<UntrustedXmlCase> cases {
        // Overlong UTF-8 forms of '&', '?', '<', '>' and '!', which a lenient decoder reads as the
        // characters themselves.
        { "overlong '&' starting a reference", "<A>\xc0\xa6#x", false },
        { "overlong '&' in a whole document", "<PARAMETERS presetName=\"L\xc0\xa6" "amp;u\"/>", false },
        { "overlong '?' opening an instruction in an element", "<S><\xc0\xbf?>t", false },
        { "overlong '<' opening a document type", "\xc0\xbc!DOCTYPE P [<!ENTITY a \"x\">]><P/>", false },
        { "overlong '>' and '!'", "<PARAMETERS presetName=\"Lu\"\xc0\xbe<\xe0\x80\xa1-- -->", false },

        // Deep nesting, which a recursive parser or tree pays for in stack (the readers are tested on
        // a small one) or in time.
        { "a few thousand unclosed elements", "<PARAMETERS>" + repeated ("<a>", 3000), false },
        { "twenty thousand elements and a cut-off close", "<PARAMETERS>" + repeated ("<a>", 20000) + "</", false },
        { "seventeen levels", nested (17), false },
        { "sixteen levels", nested (16), true },

        // Characters that XML has no place for, raw, which a lenient writer would write back as references.
        { "raw U+0001 in an attribute", "<PARAMETERS presetName=\"L\x01u\"/>", false },
        { "raw U+001F in an attribute", "<PARAMETERS presetName=\"Lu\x1f\"/>", false },
        { "raw U+FFFE", "<PARAMETERS presetName=\"Lu\xef\xbf\xbe\"/>", false },
        { "raw U+FFFF", "<PARAMETERS presetName=\"Lu\xef\xbf\xbf\"/>", false },
        { "raw surrogate", "<PARAMETERS presetName=\"Lu\xed\xa0\x80\"/>", false },
        { "code point above U+10FFFF", "<PARAMETERS presetName=\"Lu\xf4\x90\x80\x80\"/>", false },

        // References: the five named ones and character references to XML characters only.
        { "named and character references", "<PARAMETERS presetName=\"Lu\" n=\"&amp;&lt;&gt;&quot;&apos; &#233;&#xE9;&#x10FFFF;&#9;\"/>", true },
        { "character references with leading zeros", "<PARAMETERS presetName=\"Lu\" n=\"&#x000000041;&#0000000000065;\"/>", true },
        { "lone '&'", "<PARAMETERS presetName=\"L&u\"/>", false },
        { "named reference without ';'", "<PARAMETERS presetName=\"&amp\"/>", false },
        { "named reference in capitals", "<PARAMETERS presetName=\"&AMP;\"/>", false },
        { "undeclared entity", "<PARAMETERS presetName=\"&nbsp;\"/>", false },
        { "reference without digits", "<PARAMETERS presetName=\"&#x;\"/>", false },
        { "hexadecimal reference with a capital X", "<PARAMETERS presetName=\"&#X41;\"/>", false },
        { "reference to U+0000", "<PARAMETERS presetName=\"&#0;\"/>", false },
        { "reference to U+0001", "<PARAMETERS presetName=\"&#1;\"/>", false },
        { "reference to a surrogate", "<PARAMETERS presetName=\"&#xD800;\"/>", false },
        { "reference to U+FFFE", "<PARAMETERS presetName=\"&#xFFFE;\"/>", false },
        { "reference above U+10FFFF", "<PARAMETERS presetName=\"&#x110000;\"/>", false },
        { "reference too large for any integer", "<PARAMETERS presetName=\"&#99999999999999999999;\"/>", false },
        { "text ending inside a reference", "<PARAMETERS presetName=\"&#x41", false },
        { "'&' after the root", "<PARAMETERS presetName=\"Lu\"/>&", false },

        // Document types, instructions and what surrounds the root.
        { "document type", "<!DOCTYPE PARAMETERS [<!ENTITY a \"x\">]><PARAMETERS presetName=\"&a;\"/>", false },
        { "document type naming a file", "<!DOCTYPE PARAMETERS SYSTEM \"/etc/passwd\"><PARAMETERS presetName=\"Lu\"/>", false },
        { "instruction inside the root", "<PARAMETERS presetName=\"Lu\"><?x?>y</PARAMETERS>", false },
        { "instruction after the declaration", "<?xml version=\"1.0\"?><?x?><PARAMETERS presetName=\"Lu\"/>", false },
        { "declaration and root on one line", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS presetName=\"Lu\"/>", true },
        { "byte order mark, declaration, CR LF", "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS presetName=\"Lu\"/>\r\n", true },
        { "anything after a zero byte", "<PARAMETERS presetName=\"Lu\"/>" + std::string (1, '\0') + "<?x?>&", true },
        { "comments, text and CDATA", "<!-- c --><PARAMETERS presetName=\"Lu\">t<![CDATA[<&>]]><!-- d --></PARAMETERS >", true },
        { "unclosed root", "<PARAMETERS presetName=\"Lu\">", false },
        { "second root", "<PARAMETERS presetName=\"Lu\"/><PARAMETERS/>", false },
        { "duplicate attribute", "<PARAMETERS presetName=\"Lu\" presetName=\"Lu\"/>", false },
        { "byte that is not UTF-8", "<PARAMETERS presetName=\"L\xffu\"/>", false },
        { "text ending inside a character", "<PARAMETERS presetName=\"Lu\xc3", false },
        { "empty text", "", false },

        // Size and breadth.
        { "attributes up to the bound", withAttributes ((size_t) maxXmlAttributes), true },
        { "one attribute more", withAttributes ((size_t) maxXmlAttributes + 1), false },
        { "text of the largest size", ofSize (maxXmlTextBytes), true },
        { "one byte more", ofSize (maxXmlTextBytes + 1), false },
    };

    return cases;
}

// A preset name with accented and typographic characters and one beyond the Basic Multilingual
// Plane, which every save must give back as it was.
inline juce::String typographicPresetName()
{
    return juce::String::fromUTF8 ("Mar\xc3\xa9" "e \xc2\xab d\xe2\x80\x99\xc3\xa9t\xc3\xa9 \xc2\xbb \xe2\x80\x94 2\xc2\xbd \xe2\x99\xaa \xf0\x9f\x8c\x8a");
}

// A state chunk as the plug-in frames its text: "VC2!", the text's length, the text, a zero byte.
inline juce::MemoryBlock stateChunkHolding (const std::string& text)
{
    juce::MemoryBlock chunk ("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
    chunk.append (&length, 4);
    chunk.append (text.data(), text.size());
    chunk.append ("", 1);
    return chunk;
}

// Runs `work` on a thread with a stack of 512 KB, as small as a host's thread may have.
inline void onSmallStack (const std::function<void()>& work)
{
    // std::thread has no stack size; a JUCE thread does.
    struct SmallStackThread : juce::Thread
    {
        explicit SmallStackThread (const std::function<void()>& w) : juce::Thread ("small stack", 512 * 1024), work (w) {}
        void run() override { work(); }
        const std::function<void()>& work;
    };

    SmallStackThread thread (work);
    thread.startThread();
    thread.waitForThreadToExit (-1);
}
