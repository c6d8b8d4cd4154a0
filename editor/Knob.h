#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A captioned rotary knob with an editable value box, bound to one parameter. The parameter state
// is the only source of truth; the knob holds no value of its own.
class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID,
          const juce::String& labelText, bool bipolar, const juce::String& tooltip);
    ~Knob() override;

    void resized() override;

    juce::Label label;
    juce::Slider slider;

private:
    // Declared after the slider so that it detaches before the slider goes.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
