#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Placeholder until the preset manager lands.
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

    juce::AudioProcessorValueTreeState& apvts;
};
