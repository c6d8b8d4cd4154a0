#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A pill-shaped on/off button with a small icon, bound to a bool parameter.
// Icons: 0 clock, 1 circular arrow, anything else a snowflake.
class PillToggle : public juce::Button
{
public:
    PillToggle (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID,
                const juce::String& labelText, int iconIndex);
    ~PillToggle() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void drawIcon (juce::Graphics&, float centreX, float centreY) const;

    int iconIndex;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PillToggle)
};
