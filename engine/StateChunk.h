#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <memory>
#include <optional>

// The state a host saves with its project: the parameter tree, the preset name among its properties,
// as single-line XML in JUCE's binary wrapper.

// Writes the tree as a chunk, replacing what destData held.
void writeStateChunk (const juce::ValueTree& state, juce::MemoryBlock& destData);

// The XML element that a chunk holds, read the way JUCE's binary wrapper frames it (more than 8
// bytes, the magic "VC2!", a positive length, then that many bytes of text or as many as there are)
// and parsed by parseXmlText; none when the chunk is refused.
std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, size_t sizeInBytes);

// The tree that a chunk holds, ready to replace the parameter state; none when the chunk is refused:
// parseStateChunk gives no element, its root is other than the state's type in any letter case, or
// the chunk that the next save would make of the tree could not be read back (too long: JUCE writes
// some characters as references up to six times their size). A value that is not a number reads as
// 0, and a parameter that the chunk does not name keeps its current value.
std::optional<juce::ValueTree> readStateChunk (const void* data, int sizeInBytes,
                                               const juce::AudioProcessorValueTreeState& state);
