/*
 * Hands a chunk to Vossmere's own restoreState for its answer; any other processor gets
 * setStateInformation, reported as taken.
 */
#include "engine/vst3/ChunkRestore.h"

#include "engine/VossmereAudioProcessor.h"

bool restoreChunk (juce::AudioProcessor& processor, const void* data, int sizeInBytes)
{
    if (auto* vossmere = dynamic_cast<VossmereAudioProcessor*> (&processor))
        return vossmere->restoreState (data, sizeInBytes);

    processor.setStateInformation (data, sizeInBytes);
    return true;
}
