#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// XML text that comes from outside (a host's state chunk, a preset file) is read by expat, a
// conforming parser, never by JUCE's: JUCE's reads past its buffer, loops forever or recurses
// without bound on some malformed documents, and it decodes bytes that a check of our own would
// have to second-guess.

// Bounds on what is read, far above what the plug-in writes (a chunk of about 3 KB, two levels deep,
// two attributes on each parameter's element). JUCE adds an attribute to an element, and ValueTree
// writes one back, after a search through those already there, so one element with a hundred
// thousand attributes would take seconds on every save.
constexpr size_t maxXmlTextBytes = size_t { 1 } << 20;
constexpr int maxXmlDepth = 16;
constexpr int maxXmlAttributes = 256;

// The element tree of the text, up to its first zero byte (where the plug-in's own chunks end), or
// none when that text is refused: more than maxXmlTextBytes; not well-formed XML 1.0 in UTF-8 (an
// optional byte order mark, then an optional XML declaration, one root element and nothing but
// comments and white space after it); a document type declaration; a processing instruction; an
// element deeper than maxXmlDepth or with more than maxXmlAttributes attributes. Text, comments and
// CDATA are left out of the tree: the state tree has no place for them.
std::unique_ptr<juce::XmlElement> parseXmlText (const char* utf8, size_t numBytes);

// Whether XML can hold this code point at all, written out or as a character reference: tab, line
// feed, carriage return, and U+0020 to U+10FFFF bar the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter (std::uint64_t codePoint);
