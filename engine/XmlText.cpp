#include "engine/XmlText.h"

#include <juce_core/juce_core.h>

#include <limits>
#include <string_view>

bool isSafeXmlText (const char* utf8, size_t numBytes)
{
    if (numBytes > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes))
        return false;

    // The parser stops at the first zero byte.
    auto text = std::string_view (utf8, numBytes);
    text = text.substr (0, text.find ('\0'));
    constexpr auto none = std::string_view::npos;

    if (text.find ("<!DOCTYPE") != none)
        return false;

    auto instruction = text.find ("<?");

    if (instruction != none && instruction == text.find_first_not_of (" \t\r\n")
        && text.compare (instruction, 5, "<?xml") == 0)
        instruction = text.find ("<?", instruction + 2);

    if (instruction != none)
        return false;

    for (auto reference = text.find ("&#"); reference != none; reference = text.find ("&#", reference + 2))
        if (reference + 2 < text.size() && (text[reference + 2] == 'x' || text[reference + 2] == 'X')
            && text.find_first_not_of ("0123456789abcdefABCDEF", reference + 3) == none)
            return false;

    return true;
}
