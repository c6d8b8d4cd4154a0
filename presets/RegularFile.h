#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The preset folder, and the legacy folder copied into it, may hold anything a file system can:
// FIFOs, devices, sockets, links to any of them or to nowhere. Reading one of those waits for a
// writer, or never ends, so the presets code only ever reads regular files, and never waits to open
// one.

// The file of that name directly inside the folder. Appended to the folder's path rather than passed
// to getChildFile, which reads a name that starts with '~' as a path of its own, outside the folder.
juce::File fileInside (const juce::File& folder, const juce::String& name);

// Whether the path leads, through its links, to a regular file. On Windows a folder holds no FIFO or
// device, and every existing file that is no folder counts.
bool isRegularFile (const juce::File& file);

// At most maxBytes of what the path leads to, read from the start; none when that is no regular
// file, or cannot be opened or read. Never waits: the file is opened without blocking and taken only
// when the opened file itself is regular, whatever the path led to when it was looked at.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes);

// Copies a folder's regular files (what a link to a regular file leads to, as a file of its own),
// then, recursively, its sub-folders, into target, creating it. Everything else is skipped, links to
// folders included, and each file is copied up to the size it had when it was opened, so the copy
// always ends, and never writes more than the folder's regular files hold. Stops at the first file
// or folder that cannot be read or written and returns false; what was copied stays. Never changes
// the source.
bool copyRegularContent (const juce::File& folder, const juce::File& target);
