#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <cstdint>

// XML text that comes from outside (a host's state chunk, a preset file) is read by expat, a
// conforming parser, never by JUCE's: JUCE's reads past its buffer, loops forever or recurses
// without bound on some malformed documents, and it decodes bytes that a check of our own would
// have to second-guess. Nor does JUCE's ValueTree::fromXml build the tree: it decodes attributes
// whose names start with "base64:" as binary data of a size the text claims.

// Bounds on what is read, far above what the plug-in writes (a chunk of about 3 KB: 33 elements two
// levels deep, at most two attributes on each, names of at most 15 bytes). They keep any text up to
// the size bound to about the time a normal read of that size takes, keep one read from adding more
// than a few thousand names to JUCE's process-wide pool of identifiers (which is never emptied), and
// keep whatever the plug-in writes of a tree it has read small enough to be read again (StateChunk).
constexpr size_t maxXmlTextBytes = size_t { 1 } << 20;
constexpr int maxXmlDepth = 16;
constexpr int maxXmlElements = 512;
// On one element: JUCE adds a property after a search through those already there.
constexpr int maxXmlAttributes = 256;
constexpr int maxXmlAttributesInAll = 1024;
// An element's or an attribute's name, in bytes.
constexpr size_t maxXmlNameBytes = 128;
// The values of all attributes together, in bytes as read: a save may write them up to six times
// as long (a quotation mark as "&quot;").
constexpr size_t maxXmlAttributeTextBytes = size_t { 64 } << 10;

// The tree of the text, up to its first zero byte (where the plug-in's own chunks end): each element
// a tree of its tag's type, each attribute one text property with exactly its name and value, in
// document order. Text, comments and CDATA are left out: the state tree has no place for them.
// An invalid tree when the text is refused: more than maxXmlTextBytes; not well-formed XML 1.0 in
// UTF-8 (an optional byte order mark, then an optional XML declaration, one root element and nothing
// but comments and white space after it); a document type declaration; a processing instruction; or
// beyond any of the bounds above.
juce::ValueTree parseXmlTree (const char* utf8, size_t numBytes);

// Whether XML can hold this code point at all, written out or as a character reference: tab, line
// feed, carriage return, and U+0020 to U+10FFFF bar the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter (std::uint64_t codePoint);
