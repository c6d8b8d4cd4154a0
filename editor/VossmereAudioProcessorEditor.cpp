#include "editor/VossmereAudioProcessorEditor.h"

#include "editor/Palette.h"

namespace
{
struct KnobRow
{
    const char* parameterID;
    const char* caption;
    const char* tooltip;
    bool bipolar;
};

// Page MAIN: "rate" and "syncDiv" share cell 0; the sync toggle decides which one shows.
const KnobRow mainPage[] {
    { "rate", "Rate", "Vitesse de la vague (Hz)", false },
    { "syncDiv", "Rate", "Durée d'un cycle, calée sur le tempo", false },
    { "multiply", "Multiply", "Nombre de vagues sur le spectre", false },
    { "ripple", "Ripple", "Contre-vague : rend le mouvement irrégulier, comme de l'eau", false },
    { "scan", "Scan", "0 = la vague se déplace, 100 % = elle ondule sur place", false },
    { "offset", "Offset", "Décale la vague (Rate à 0 = contrôle manuel)", false },
    { "invert", "Invert", "Profondeur signée : négatif = vague inversée", true },
    { "gravity", "Gravity", "Tire la vague vers le bas ou la fait flotter", false },
    { "depth", "Depth", "Atténuation maximale des bandes (dB)", false },
};

const KnobRow advancedPage[] {
    { "areaLow", "Area Lo", "Début de la zone modulée (aussi à la souris sur l'écran)", false },
    { "areaHigh", "Area Hi", "Fin de la zone modulée", false },
    { "areaGain", "Area Gain", "Niveau fixe des bandes hors zone", false },
    { "areaSlope", "Slope", "Transition douce aux bords de la zone (octaves)", false },
    { "release", "Release", "Temps de glissement des bandes", false },
    { "width", "Width", "Largeur stéréo (0 = mono)", false },
    { "resonance", "Reso", "Finesse des 64 filtres", false },
    { "analog", "Analog", "Dérive analogique des bandes + saturation douce", false },
};

// Each modulator column is captioned with the parameter that modulator drives.
const char* const modDestinations[] { "OFFSET", "INVERT", "GRAVITY" };

juce::String text (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}
} // namespace

VossmereAudioProcessorEditor::VossmereAudioProcessorEditor (VossmereAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p), apvts (p.apvts)
{
    setLookAndFeel (&look);

    addAndMakeVisible (waveDisplay);
    addAndMakeVisible (presetBar);

    syncToggle.setTooltip (text ("Vitesse libre (Hz) ou calée sur le tempo du projet"));
    reverseToggle.setTooltip (text ("Inverse le sens de déplacement de la vague"));
    freezeToggle.setTooltip (text ("Fige la vague à sa position actuelle"));
    addAndMakeVisible (syncToggle);
    addAndMakeVisible (reverseToggle);
    addAndMakeVisible (freezeToggle);

    tabBar.onChange = [this] (int tab) { showTab (tab); };
    addAndMakeVisible (tabBar);

    infoButton.onClick = [this] { showAbout(); };
    addAndMakeVisible (infoButton);

    inputKnob = std::make_unique<Knob> (apvts, "inGain", "Input", false, text ("Niveau avant le banc de filtres"));
    outputKnob = std::make_unique<Knob> (apvts, "outGain", "Output", false, text ("Niveau de sortie"));
    mixKnob = std::make_unique<Knob> (apvts, "mix", "Mix", false, text ("Mélange signal sec / filtré"));
    addAndMakeVisible (*inputKnob);
    addAndMakeVisible (*outputKnob);
    addAndMakeVisible (*mixKnob);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);

    for (const auto& row : mainPage)
        addKnob (mainKnobs, row.parameterID, row.caption, text (row.tooltip), row.bipolar);

    rateKnob = mainKnobs[0];
    syncDivKnob = mainKnobs[1];

    for (const auto& row : advancedPage)
        addKnob (advancedKnobs, row.parameterID, row.caption, text (row.tooltip), row.bipolar);

    for (size_t m = 0; m < 3; ++m)
    {
        const auto prefix = "mod" + juce::String (m + 1);

        auto& label = modLabels[m];
        label.setText (modDestinations[m], juce::dontSendNotification);
        label.setFont (makeFont (9.5f, true, 0.18f));
        label.setColour (juce::Label::textColourId, kAccent);
        label.setJustificationType (juce::Justification::centred);
        addChildComponent (label);

        auto& box = modShapeBoxes[m];
        box.addItemList ({ "Sine", "Triangle", "Ramp", "Square", "Random" }, 1);
        box.setTooltip ("Forme du modulateur");
        addChildComponent (box);

        // Built after the items, so that it selects the current shape at once.
        modShapeAttachments[m] = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            apvts, prefix + "Shape", box);

        addKnob (modKnobs, prefix + "Rate", "Rate", "Vitesse du modulateur", false);
        addKnob (modKnobs, prefix + "Depth", "Depth", text ("Quantité de modulation"), false);
    }

    setSize (892, 292);
    showTab (0);
    startTimer (33);
}

VossmereAudioProcessorEditor::~VossmereAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

Knob* VossmereAudioProcessorEditor::addKnob (juce::OwnedArray<Knob>& array, const juce::String& parameterID,
                                             const juce::String& caption, const juce::String& tooltip, bool bipolar)
{
    auto* knob = array.add (new Knob (apvts, parameterID, caption, bipolar, tooltip));
    addChildComponent (knob);
    return knob;
}

void VossmereAudioProcessorEditor::resized()
{
    panels[0] = { 10, 74, 64, 208 };
    panels[1] = { 510, 74, 300, 208 };
    panels[2] = { 818, 74, 64, 208 };

    const auto& left = panels[0];
    const auto& page = panels[1];
    const auto& right = panels[2];

    presetBar.setBounds (246, 9, 400, 26);
    infoButton.setBounds (860, 13, 20, 20);

    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    syncToggle.setBounds (82, 43, 74, 22);
    reverseToggle.setBounds (160, 43, 62, 22);
    freezeToggle.setBounds (226, 43, 86, 22);
    tabBar.setBounds (page.getX(), 41, page.getWidth(), 26);

    inputKnob->setBounds (left.getX() + 2, 82, 60, 78);
    inputMeter.setBounds (left.getX() + left.getWidth() / 2 - 5, 170, 10, 102);

    waveDisplay.setBounds (82, 74, 420, 208);

    const auto cell = [gx = page.getX() + 4] (int k)
    {
        return juce::Rectangle<int> (gx + 73 * (k % 4), 82 + 100 * (k / 4), 73, 92);
    };

    rateKnob->setBounds (cell (0));
    syncDivKnob->setBounds (cell (0));

    for (int i = 2; i < mainKnobs.size(); ++i)
        mainKnobs[i]->setBounds (cell (i - 1));

    for (int i = 0; i < advancedKnobs.size(); ++i)
        advancedKnobs[i]->setBounds (cell (i));

    for (int m = 0; m < 3; ++m)
    {
        const auto column = page.getX() + 98 * m;
        modLabels[(size_t) m].setBounds (column + 2, 84, 98, 14);
        modShapeBoxes[(size_t) m].setBounds (column + 12, 104, 78, 20);
        modKnobs[2 * m]->setBounds (column + 2, 142, 49, 96);
        modKnobs[2 * m + 1]->setBounds (column + 51, 142, 49, 96);
    }

    outputKnob->setBounds (right.getX() + 2, 82, 60, 78);
    mixKnob->setBounds (right.getX() + 2, 164, 60, 78);
    outputMeter.setBounds (right.getX() + right.getWidth() / 2 - 5, 250, 10, 22);
}

void VossmereAudioProcessorEditor::showTab (int tab)
{
    const bool synced = apvts.getRawParameterValue ("sync")->load() > 0.5f;

    for (auto* knob : mainKnobs)
        knob->setVisible (tab == 0);

    for (auto* knob : advancedKnobs)
        knob->setVisible (tab == 1);

    for (auto* knob : modKnobs)
        knob->setVisible (tab == 2);

    for (auto& box : modShapeBoxes)
        box.setVisible (tab == 2);

    for (auto& label : modLabels)
        label.setVisible (tab == 2);

    if (tab == 0)
    {
        rateKnob->setVisible (! synced);
        syncDivKnob->setVisible (synced);
    }

    repaint();
}

void VossmereAudioProcessorEditor::showAbout()
{
    if (aboutPanel != nullptr)
        return;

    // The panel closes from inside its own mouse or key callback, so its deletion is posted, and
    // the posted work checks that the editor (which owns the panel) is still there.
    juce::Component::SafePointer<VossmereAudioProcessorEditor> safeThis (this);

    aboutPanel = std::make_unique<AboutPanel> ("Vossmere", "1.0.4", true, [safeThis]
    {
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->aboutPanel.reset();
        });
    });

    addAndMakeVisible (*aboutPanel);
    aboutPanel->setBounds (getLocalBounds());
}

void VossmereAudioProcessorEditor::timerCallback()
{
    if (tabBar.currentTab == 0)
    {
        const bool synced = apvts.getRawParameterValue ("sync")->load() > 0.5f;

        if (rateKnob->isVisible() == synced)
        {
            rateKnob->setVisible (! synced);
            syncDivKnob->setVisible (synced);
        }
    }

    tabBar.animate();
    presetBar.refresh();
    repaint();
}

void VossmereAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto t = timeSeconds();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff08202b), 0.0f, 0.0f,
                                             juce::Colour (0xff02080c), 0.0f, h, false));
    g.fillAll();

    // A glow from above the top edge that sways across the width about once every 90 seconds.
    const auto glowX = w * (0.5f + 0.35f * std::sin (0.07f * t));
    g.setGradientFill (juce::ColourGradient (kAccent.withAlpha ((juce::uint8) 26), glowX, -40.0f,
                                             kAccent.withAlpha ((juce::uint8) 0), glowX + 320.0f, 140.0f, true));
    g.fillRect (0.0f, 0.0f, w, h);

    // Four translucent waves, back to front; the lower ones are taller, tighter and faster.
    for (int i = 0; i < 4; ++i)
    {
        const auto fi = (float) i;
        const auto yBase = (0.38f + 0.15f * fi) * h;
        const auto amplitude = 10.0f + 6.0f * fi;
        const auto k = 0.0065f + 0.0022f * fi;
        const auto s = (0.18f + 0.07f * fi) * t;

        juce::Path wave;
        wave.startNewSubPath (0.0f, h);

        for (auto x = 0.0f; x <= w + 8.0f; x += 8.0f)
            wave.lineTo (x, yBase + amplitude * std::sin (s + k * x + 1.9f * fi)
                                + 0.4f * amplitude * std::sin (2.7f * k * x - 1.6f * s + fi));

        wave.lineTo (w + 8.0f, h);
        wave.closeSubPath();

        g.setGradientFill (juce::ColourGradient (kAccent.withAlpha ((juce::uint8) 11), 0.0f, yBase - amplitude,
                                                 kTealDeep.withAlpha ((juce::uint8) 0), 0.0f, h, false));
        g.fillPath (wave);
    }

    // Bubbles rise from the bottom edge to 20 px above the top, fading in and out on the way.
    for (int j = 0; j < 40; ++j)
    {
        const auto fj = (float) j;
        const auto rise = std::fmod (noiseHash (fj + 9.0f) + t * (0.012f + 0.02f * noiseHash (fj + 2.0f)), 1.0f);
        const auto x = w * noiseHash (fj) + 10.0f * std::sin (fj + 0.4f * t);
        const auto y = h - (h + 20.0f) * rise;
        const auto r = 0.6f + 1.2f * noiseHash (fj + 4.0f);

        g.setColour (kWhite.withAlpha (0.1f * std::sin (juce::MathConstants<float>::pi * rise)));
        g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
    }

    for (const auto& panel : panels)
        drawGlassPanel (g, panel.toFloat(), 8.0f);

    juce::Path squiggle;

    for (int l = 0; l < 25; ++l)
    {
        const auto fl = (float) l;
        const juce::Point<float> point (20.0f + fl, 22.0f + 3.5f * std::sin (2.0f * timeSeconds() + 0.42f * fl));

        if (l == 0)
            squiggle.startNewSubPath (point);
        else
            squiggle.lineTo (point);
    }

    g.setColour (kAccent);
    g.strokePath (squiggle, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (kWhite);
    g.setFont (makeFont (18.0f, true, -0.02f));
    g.drawText ("voss", juce::Rectangle<float> (52.0f, 10.0f, 50.0f, 24.0f), juce::Justification::centredLeft);

    g.setColour (kAccent);
    g.setFont (makeFont (9.0f, true, 0.45f));
    g.drawText ("MERE", juce::Rectangle<float> (96.0f, 8.0f, 70.0f, 16.0f), juce::Justification::centredLeft);

    g.setColour (kMuted);
    g.setFont (makeFont (6.5f, true, 0.3f));
    g.drawText ("PELLMARCH", juce::Rectangle<float> (96.0f, 22.0f, 120.0f, 12.0f), juce::Justification::centredLeft);

    g.setColour (kMuted.withAlpha ((juce::uint8) 178));
    g.setFont (makeFont (8.5f, false, 0.05f));
    g.drawText ("v1.0.4", juce::Rectangle<float> (788.0f, 13.0f, 66.0f, 20.0f), juce::Justification::centredRight);
}
