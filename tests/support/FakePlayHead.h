#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A host transport whose answer is set directly; an empty position is a host that gives none.
class FakePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void play (double bpm, double ppq)
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        position = info;
    }

    // Moves a playing transport on by a block.
    void advance (int numSamples, double sampleRate)
    {
        if (position && position->getBpm() && position->getPpqPosition())
            position->setPpqPosition (*position->getPpqPosition() + numSamples / sampleRate * *position->getBpm() / 60.0);
    }

    juce::Optional<PositionInfo> position;
};
