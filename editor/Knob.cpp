/*
 * Puts a caption above a rotary slider that an attachment binds to one parameter, and makes a
 * double click restore that parameter's default. resized gives the caption up to 12 px at the top
 * and the rest to the slider, whose value box is widened to the knob's full width.
 */
#include "editor/Knob.h"

#include "editor/Palette.h"

Knob::Knob (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID,
            const juce::String& labelText, bool bipolar, const juce::String& tooltip)
{
    label.setText (labelText.toUpperCase(), juce::dontSendNotification);
    label.setFont (makeFont (8.8f, true, 0.12f));
    label.setColour (juce::Label::textColourId, kMuted);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The sweep runs clockwise from 1.25π to 2.75π, that is 270°, and the true stops dragging at
    // either end.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f,
                                true);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 14);
    slider.setMouseDragSensitivity (200);
    // LiquidLook reads this flag back when it draws the slider, to decide where the value arc
    // starts.
    slider.getProperties().set ("bipolar", bipolar);
    slider.setTooltip (tooltip);
    addAndMakeVisible (slider);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, parameterID, slider);

    // The default is stored normalised to 0–1, so it is converted to the parameter's own range; an
    // unknown ID leaves the double click unset.
    if (auto* parameter = apvts.getParameter (parameterID))
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
}

Knob::~Knob() = default;

void Knob::resized()
{
    // The cap at the knob's height keeps the slider's height from going negative on a very short
    // knob.
    const auto captionHeight = juce::jmin (getHeight(), 12);
    label.setBounds (0, 0, getWidth(), captionHeight);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, getWidth(), 14);
    slider.setBounds (0, captionHeight, getWidth(), getHeight() - captionHeight);
}
