#pragma once

#include <cstddef>
#include <cstdint>

// Whether JUCE's XML parser may be given this text, as it comes from a state chunk or a preset file.
// The parser reads past the end of its text on several malformed references, loops forever on a
// processing instruction followed by text inside an element and on some entity definitions of a
// document type declaration (which can also make it read any file it names). So only what the
// plug-in itself writes is let through: UTF-8; no document type; no processing instruction but the
// XML declaration at the start; and every '&' starting one of XML's five named references or a
// decimal or hexadecimal character reference, with at least one digit and a closing ';', to a
// character that XML allows.
bool isSafeXmlText (const char* utf8, size_t numBytes);

// Whether XML can hold this code point at all, written out or as a character reference: tab, line
// feed, carriage return, and U+0020 to U+10FFFF bar the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter (std::uint64_t codePoint);
