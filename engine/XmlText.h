#pragma once

#include <cstddef>

// Whether JUCE's XML parser may be given this text, as it comes from a state chunk or a preset file.
// The parser reads past the end of a text that breaks off inside a character or inside a hexadecimal
// character reference; it loops forever on a processing instruction followed by text inside an
// element, and on some entity definitions of a document type declaration, which can also make it
// read any file it names. So the text must be UTF-8, must not end inside a character reference, and
// must hold no document type and no processing instruction but the XML declaration at its start.
// The plug-in never writes any of these.
bool isSafeXmlText (const char* utf8, size_t numBytes);
