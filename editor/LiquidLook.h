#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel: the palette on JUCE's standard components, and liquid-filled knobs.
// Installed on the editor only, so every child inherits it without touching the host's defaults.
class LiquidLook : public juce::LookAndFeel_V4
{
public:
    LiquidLook();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
};
