#pragma once

#include <cstddef>
#include <cstdint>

// The component state that JUCE's VST3 client writes is the plug-in's chunk followed by a section of
// the client's own: 8 zero bytes, its private tree (a binary juce::ValueTree holding the bypass), the
// tree's size as 8 little-endian bytes, then the marker. The client reads that section back trusting
// every length in it, so the patched client (cmake/JuceVst3Client.cmake) asks this check first and
// refuses the whole state when it fails.
// The client writes one level holding one property, 29 bytes. A later client may add a few
// properties, a child or a list; these bounds leave room for far more while keeping the tree a few
// kilobytes, a few levels (child trees and nested lists together) and a few dozen entries in each.
constexpr std::uint64_t maxPrivateTreeBytes = 4096;
constexpr int maxPrivateTreeDepth = 4;
constexpr int maxPrivateTreeEntries = 32;

// The plug-in's own chunk is never shorter than its header and terminator.
constexpr std::size_t minChunkBytes = 9;

// Whether the client may be handed these bytes. Without the marker at the end the state is a bare
// chunk, which the client passes on whole. With it, the section (the leading 8 bytes, the tree, the
// size field, the marker) must lie inside the state after a chunk of at least minChunkBytes, and the
// tree must read within the section under the bounds above, every length exactly as JUCE's writer
// sets it.
bool isComponentStateSafe (const void* data, std::size_t size);

// Whether a private tree of `size` bytes reads under the bounds, as JUCE's reader would take it.
bool isPrivateTreeSafe (const unsigned char* data, std::size_t size);
