#pragma once

namespace juce
{
class AudioProcessor;
}

// Read by JUCE's VST3 client source (cmake/JuceVst3Client.cmake), which answers the host's setState
// with what happened: JUCE's setStateInformation answers nothing, so the client hands the plug-in's
// chunk over through this instead. Whether the processor took the chunk; a refused one changes
// nothing.
bool restoreChunk (juce::AudioProcessor& processor, const void* data, int sizeInBytes);
