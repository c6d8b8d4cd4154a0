#include "engine/XmlText.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>
#include <string_view>

namespace
{
constexpr auto none = std::string_view::npos;

// The length of the reference that starts text (at its '&'), or 0 when it is not one that XML
// defines. JUCE gives up on more than 8 hexadecimal or 12 decimal digits; longer ones are refused.
size_t referenceLength (std::string_view text)
{
    for (std::string_view named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (text.substr (0, named.size()) == named)
            return named.size();

    if (text.substr (0, 2) != "&#")
        return 0;

    const auto hex = text.size() > 2 && text[2] == 'x';
    const auto firstDigit = hex ? size_t { 3 } : size_t { 2 };
    const auto maxDigits = hex ? size_t { 8 } : size_t { 12 };
    std::uint64_t code = 0;
    auto end = firstDigit;

    for (; end < text.size() && text[end] != ';'; ++end)
    {
        const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) text[end])
                               : (text[end] >= '0' && text[end] <= '9' ? text[end] - '0' : -1);

        if (digit < 0 || end - firstDigit == maxDigits)
            return 0;

        code = code * (hex ? 16 : 10) + (std::uint64_t) digit;
    }

    if (end == firstDigit || end == text.size() || ! isXmlCharacter (code))
        return 0;

    return end + 1;
}

bool referencesAreWellFormed (std::string_view text)
{
    for (auto ampersand = text.find ('&'); ampersand != none; )
    {
        const auto length = referenceLength (text.substr (ampersand));

        if (length == 0)
            return false;

        ampersand = text.find ('&', ampersand + length);
    }

    return true;
}
} // namespace

bool isXmlCharacter (std::uint64_t c)
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
        || (c >= 0x10000 && c <= 0x10ffff);
}

bool isSafeXmlText (const char* utf8, size_t numBytes)
{
    if (numBytes > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (utf8, (int) numBytes))
        return false;

    // The parser stops at the first zero byte.
    auto text = std::string_view (utf8, numBytes);
    text = text.substr (0, text.find ('\0'));

    if (text.find ("<!DOCTYPE") != none)
        return false;

    auto instruction = text.find ("<?");

    if (instruction != none && instruction == text.find_first_not_of (" \t\r\n")
        && text.compare (instruction, 5, "<?xml") == 0)
        instruction = text.find ("<?", instruction + 2);

    return instruction == none && referencesAreWellFormed (text);
}
