#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <optional>

// The state a host saves with its project: the parameter tree, the preset name among its properties,
// as single-line XML in JUCE's binary wrapper.

// Writes the tree as a chunk, replacing what destData held.
void writeStateChunk (const juce::ValueTree& state, juce::MemoryBlock& destData);

// Whether the XML text that JUCE's getXmlFromBinary would parse out of these bytes, as far as their
// length field and the bytes present say, may be given to its parser (isSafeXmlText). The framing
// itself is left to getXmlFromBinary.
bool stateChunkTextIsSafe (const void* data, size_t sizeInBytes);

// The tree that a chunk holds, ready to replace the parameter state; none when the chunk is refused
// (its text unsafe, no XML, or a root other than the state's type, in any letter case). A value that
// is not a number reads as 0, and a parameter that the chunk does not name keeps its current value.
std::optional<juce::ValueTree> readStateChunk (const void* data, int sizeInBytes,
                                               const juce::AudioProcessorValueTreeState& state);
