#include "engine/XmlText.h"

#include <expat.h>

#include <cstring>
#include <vector>

namespace
{
// Builds the tree from expat's events, and stops expat at the first thing the plug-in refuses.
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser p) : parser (p)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetStartDoctypeDeclHandler (parser, refuseDoctype);
        XML_SetProcessingInstructionHandler (parser, refuseInstruction);
    }

    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move (root); }

private:
    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    void open (const XML_Char* name, const XML_Char** attributes)
    {
        if (refused)
            return;

        size_t numAttributes = 0;

        while (attributes[2 * numAttributes] != nullptr)
            ++numAttributes;

        if (openElements.size() >= (size_t) maxXmlDepth || numAttributes > (size_t) maxXmlAttributes)
            return refuse();

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        for (size_t i = 0; i < numAttributes; ++i)
            element->setAttribute (juce::String::fromUTF8 (attributes[2 * i]),
                                   juce::String::fromUTF8 (attributes[2 * i + 1]));

        openElements.push_back ({ std::move (element), {} });
    }

    void close()
    {
        // Expat still reports the end of an empty element whose start was refused.
        if (refused)
            return;

        auto closed = std::move (openElements.back());
        openElements.pop_back();

        // Prepending keeps this linear in the number of children: appending walks the list.
        for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
            closed.element->prependChildElement (child->release());

        if (openElements.empty())
            root = std::move (closed.element);
        else
            openElements.back().children.push_back (std::move (closed.element));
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
    std::vector<OpenElement> openElements;
    std::unique_ptr<juce::XmlElement> root;
};

struct ParserDeleter
{
    void operator() (XML_Parser parser) const { XML_ParserFree (parser); }
};
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlText (const char* utf8, size_t numBytes)
{
    if (utf8 == nullptr)
        numBytes = 0;
    else if (const auto* zero = static_cast<const char*> (std::memchr (utf8, 0, numBytes)))
        numBytes = (size_t) (zero - utf8);

    if (numBytes > maxXmlTextBytes)
        return nullptr;

    // Told the encoding, expat reads UTF-8 whatever the declaration says.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate ("UTF-8"));

    if (parser == nullptr)
        return nullptr;

    TreeBuilder builder (parser.get());

    if (XML_Parse (parser.get(), numBytes > 0 ? utf8 : "", (int) numBytes, XML_TRUE) != XML_STATUS_OK)
        return nullptr;

    return builder.takeRoot();
}

bool isXmlCharacter (std::uint64_t c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
        || (c >= 0x10000 && c <= 0x10ffff);
}
