/*
 * Reads outside XML text into a juce::ValueTree through expat, with TreeBuilder's static callbacks
 * turning expat's element events into nested trees. parseXmlTree cuts the text at its first zero
 * byte, checks its size, creates a UTF-8 parser, lets the builder register on it and parses
 * everything in one final call. The builder keeps a stack of open elements and running totals
 * checked against the bounds in XmlText.h; at the first breach, document type or processing
 * instruction it stops the parser and yields an invalid tree.
 */
#include "engine/XmlText.h"

#include <expat.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Builds the tree from expat's events, and stops expat at the first thing the plug-in refuses.
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser p) : parser (p)
    {
        // Every handler finds the builder through this user data, so the builder must outlive the
        // parse, as the one in parseXmlTree does.
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetStartDoctypeDeclHandler (parser, refuseDoctype);
        XML_SetProcessingInstructionHandler (parser, refuseInstruction);
    }

    juce::ValueTree takeRoot() { return refused ? juce::ValueTree() : std::move (root); }

private:
    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    // Names are measured before they become identifiers, so that a refused name never reaches the pool.
    bool takesName (const XML_Char* name) const { return std::strlen (name) <= maxXmlNameBytes; }

    bool takesAttributes (const XML_Char** attributes)
    {
        int count = 0;

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            attributeTextBytes += std::strlen (attribute[1]);

            // Counts run across the whole document: with 200 attributes on each element, the sixth
            // element takes the total from 1000 to 1200, past maxXmlAttributesInAll.
            if (! takesName (attribute[0]) || ++count > maxXmlAttributes)
                return false;
        }

        numAttributes += count;
        return numAttributes <= maxXmlAttributesInAll && attributeTextBytes <= maxXmlAttributeTextBytes;
    }

    void open (const XML_Char* name, const XML_Char** attributes)
    {
        if (refused)
            return;

        // The depth check comes first and counts the elements already open, so the root is level
        // one and a seventeenth nested level is refused.
        if (openElements.size() >= (size_t) maxXmlDepth || ++numElements > maxXmlElements || ! takesName (name)
            || ! takesAttributes (attributes))
            return refuse();

        juce::ValueTree element { juce::Identifier (juce::String::fromUTF8 (name)) };

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
            element.setProperty (juce::String::fromUTF8 (attribute[0]), juce::String::fromUTF8 (attribute[1]), nullptr);

        // A ValueTree is a shared handle, so appending to the stack's last entry grows the same
        // tree that root holds.
        if (openElements.empty())
            root = element;
        else
            openElements.back().appendChild (element, nullptr);

        openElements.push_back (std::move (element));
    }

    void close()
    {
        // Expat still reports the end of an empty element whose start was refused.
        if (! refused)
            openElements.pop_back();
    }

    static TreeBuilder& of (void* userData) { return *static_cast<TreeBuilder*> (userData); }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        of (userData).open (name, attributes);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*) { of (userData).close(); }

    // A document type would bring entity declarations and references to outside files with it.
    static void XMLCALL refuseDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        of (userData).refuse();
    }

    static void XMLCALL refuseInstruction (void* userData, const XML_Char*, const XML_Char*)
    {
        of (userData).refuse();
    }

    XML_Parser parser;
    bool refused = false;
    int numElements = 0, numAttributes = 0;
    size_t attributeTextBytes = 0;
    std::vector<juce::ValueTree> openElements;
    juce::ValueTree root;
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};
} // namespace

juce::ValueTree parseXmlTree (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr)
        numBytes = 0;
    else if (const auto* zero = static_cast<const char*> (std::memchr (utf8, 0, numBytes)))
        numBytes = (size_t) (zero - utf8);

    if (numBytes > maxXmlTextBytes)
        return {};

    // Told the encoding, expat reads UTF-8 whatever the declaration says.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return {};

    TreeBuilder builder (parser.get());

    // An empty text goes in as a non-null empty string, which expat then rejects for having no
    // element; the int cast holds because numBytes is at most 1 MiB here.
    if (XML_Parse (parser.get(), numBytes > 0 ? utf8 : "", (int) numBytes, XML_TRUE) != XML_STATUS_OK)
        return {};

    return builder.takeRoot();
}

bool isXmlCharacter (std::uint64_t c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
        || (c >= 0x10000 && c <= 0x10ffff);
}
