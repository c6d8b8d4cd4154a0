#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

#include "editor/AboutPanel.h"
#include "editor/EditorBackground.h"
#include "editor/InfoButton.h"
#include "editor/Knob.h"
#include "editor/LiquidLook.h"
#include "editor/LiquidMeter.h"
#include "editor/PillToggle.h"
#include "editor/PresetBar.h"
#include "editor/TabBar.h"
#include "editor/WaveDisplay.h"
#include "engine/VossmereAudioProcessor.h"

// The plug-in's fixed-size window. Its 33 ms timer is the only animation clock: every tick repaints
// the whole window, and the background, meters and display step their animations as they paint.
class VossmereAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     private juce::Timer
{
public:
    explicit VossmereAudioProcessorEditor (VossmereAudioProcessor&);
    ~VossmereAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Shows page 0 MAIN, 1 ADVANCED or 2 MOD and hides every other page control.
    void showTab (int tab);

    // Opens the about panel over the whole window, unless one is open or still waiting to be deleted.
    void showAbout();

    // Off, every paint draws each layer afresh, keeping nothing: the reference the cached drawing is
    // tested against. On by default.
    void setCachedDrawing (bool shouldCache);

private:
    Knob* addKnob (juce::OwnedArray<Knob>& array, const juce::String& parameterID, const juce::String& caption,
                   const juce::String& tooltip, bool bipolar);

    // Members are destroyed in reverse: the about panel first, every attachment before its control,
    // the look-and-feel after every child.
    VossmereAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& apvts;
    LiquidLook look;
    juce::TooltipWindow tooltipWindow { this, 600 };
    WaveDisplay waveDisplay { audioProcessor };
    PresetBar presetBar { audioProcessor };
    PillToggle syncToggle { apvts, "sync", "SYNC", 0 };
    PillToggle reverseToggle { apvts, "reverse", "REV", 1 };
    PillToggle freezeToggle { apvts, "freeze", "FREEZE", 2 };
    TabBar tabBar { juce::StringArray { "MAIN", "ADVANCED", "MOD" } };
    std::unique_ptr<Knob> inputKnob;
    std::unique_ptr<Knob> outputKnob;
    std::unique_ptr<Knob> mixKnob;
    LiquidMeter inputMeter { audioProcessor.inputLevel };
    LiquidMeter outputMeter { audioProcessor.outputLevel };
    juce::OwnedArray<Knob> mainKnobs;
    juce::OwnedArray<Knob> advancedKnobs;
    juce::OwnedArray<Knob> modKnobs; // rate then depth of modulator 1, then 2, then 3
    Knob* rateKnob = nullptr;
    Knob* syncDivKnob = nullptr;
    std::array<juce::ComboBox, 3> modShapeBoxes;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>, 3> modShapeAttachments;
    std::array<juce::Label, 3> modLabels;
    std::array<juce::Rectangle<int>, 3> panels; // left, tab page, right
    InfoButton infoButton { "Vossmere" };
    std::unique_ptr<AboutPanel> aboutPanel;
    EditorBackground background;
    bool cachedDrawing = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VossmereAudioProcessorEditor)
};
