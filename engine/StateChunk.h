#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <optional>

// The state a host saves with its project: the parameter tree, the preset name among its properties,
// as single-line XML in JUCE's binary wrapper.

// Writes the tree as a chunk, replacing what destData held.
void writeStateChunk (const juce::ValueTree& state, juce::MemoryBlock& destData);

// The tree of the document that a chunk holds, read the way JUCE's binary wrapper frames it (more
// than 8 bytes, the magic "VC2!", a positive length, then that many bytes of text or as many as there
// are) by parseXmlTree; an invalid tree when the chunk is refused.
juce::ValueTree parseStateChunk (const void* data, size_t sizeInBytes);

// Whether a document read from outside holds a parameter state: its root is of the state's type, in
// any letter case.
bool holdsParameterState (const juce::ValueTree& document, const juce::ValueTree& state);

// The tree that a chunk holds, ready to replace the parameter state; none when the chunk is refused:
// parseStateChunk gives no tree, its root is other than the state's type, or a save of the tree (as
// a chunk, or as a preset file under any name the plug-in gives) could go beyond what the readers
// take. Each parameter is bound to the first child that names it, whatever its type; later children
// naming it are dropped. Its value is kept as a number, so that every save writes it afresh: the
// text read as a number, 0 when it is none, the parameter's default when the child has no value. A
// parameter that the chunk does not name keeps its current value. Everything else stays as read.
std::optional<juce::ValueTree> readStateChunk (const void* data, int sizeInBytes,
                                               const juce::AudioProcessorValueTreeState& state);
