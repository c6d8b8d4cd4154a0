/*
 * Builds the plugin window from fixed-position children: side knobs, three knob pages switched by
 * the tab bar, the preset bar, and an about panel made on demand. One 33 ms timer drives all that
 * moves. It keeps the rate/syncDiv pair in step with the sync parameter, advances the tab
 * indicator and the preset bar, and repaints only the moving parts while cached drawing is on.
 * setCachedDrawing switches every child's kept drawing together. paint draws the background either
 * through its kept state or as the reference drawing.
 */
#include "editor/VossmereAudioProcessorEditor.h"

#include "editor/KeptComponentImage.h"
#include "editor/Palette.h"

namespace
{
// One knob on a page: the parameter it attaches to, its caption, its tooltip as UTF-8 text, and
// the bipolar flag handed on to Knob.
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

// Page ADVANCED: one knob per cell, in order, so advancedKnobs[k] lands in cell k.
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

// The captions and tooltips hold accented letters, so literals are decoded as UTF-8 rather than
// through String's char* constructor, which expects plain ASCII.
juce::String text (const char* utf8)
{
    return juce::String::fromUTF8 (utf8);
}
} // namespace

VossmereAudioProcessorEditor::VossmereAudioProcessorEditor (VossmereAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p), apvts (p.apvts)
{
    // The look is set before the children are added. The destructor clears it again before the
    // look member itself is destroyed.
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

    // The side knobs sit outside the pages, so they are made visible here and showTab never
    // touches them.
    inputKnob = std::make_unique<Knob> (apvts, "inGain", "Input", false, text ("Niveau avant le banc de filtres"));
    outputKnob = std::make_unique<Knob> (apvts, "outGain", "Output", false, text ("Niveau de sortie"));
    mixKnob = std::make_unique<Knob> (apvts, "mix", "Mix", false, text ("Mélange signal sec / filtré"));
    addAndMakeVisible (*inputKnob);
    addAndMakeVisible (*outputKnob);
    addAndMakeVisible (*mixKnob);
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);

    // The order matters: mainKnobs[0] is taken as rate and mainKnobs[1] as syncDiv below and in
    // resized, matching mainPage's first two rows.
    for (const auto& row : mainPage)
        addKnob (mainKnobs, row.parameterID, row.caption, text (row.tooltip), row.bipolar);

    rateKnob = mainKnobs[0];
    syncDivKnob = mainKnobs[1];

    for (const auto& row : advancedPage)
        addKnob (advancedKnobs, row.parameterID, row.caption, text (row.tooltip), row.bipolar);

    // Each modulator adds its Rate knob, then its Depth knob, so modKnobs[2m] and modKnobs[2m+1]
    // belong to modulator m. For m = 0 the ids are "mod1Shape", "mod1Rate" and "mod1Depth".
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

    // setSize lays out every knob before showTab picks which ones are visible. The timer starts
    // last, once everything it touches exists.
    setSize (892, 292);
    showTab (0);
    setCachedDrawing (true);
    startTimer (33);
}

VossmereAudioProcessorEditor::~VossmereAudioProcessorEditor()
{
    // Stopped first, so that no tick reaches the children while the editor is being torn down.
    stopTimer();
    setLookAndFeel (nullptr);
}

Knob* VossmereAudioProcessorEditor::addKnob (juce::OwnedArray<Knob>& array, const juce::String& parameterID,
                                             const juce::String& caption, const juce::String& tooltip, bool bipolar)
{
    // The array owns the knob, and it is added hidden; showTab decides which page is visible.
    auto* knob = array.add (new Knob (apvts, parameterID, caption, bipolar, tooltip));
    addChildComponent (knob);
    return knob;
}

void VossmereAudioProcessorEditor::resized()
{
    // The left column, the centre page area and the right column. The background also receives
    // these rectangles to draw its panels behind them.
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

    // Four columns 73 px wide, with rows 100 px apart. For k = 5 this gives x = gx + 73 and y =
    // 182.
    const auto cell = [gx = page.getX() + 4] (int k)
    {
        return juce::Rectangle<int> (gx + 73 * (k % 4), 82 + 100 * (k / 4), 73, 92);
    };

    // Both share cell 0; showTab and the timer keep exactly one of them visible, chosen by the
    // sync parameter.
    rateKnob->setBounds (cell (0));
    syncDivKnob->setBounds (cell (0));

    // From index 2 on, knob i goes into cell i − 1, because rate and syncDiv together fill cell 0.
    // The seven remaining knobs take cells 1 to 7.
    for (int i = 2; i < mainKnobs.size(); ++i)
        mainKnobs[i]->setBounds (cell (i - 1));

    for (int i = 0; i < advancedKnobs.size(); ++i)
        advancedKnobs[i]->setBounds (cell (i));

    // Three modulator columns 98 px apart. Each holds a caption, a shape box, and its Rate and
    // Depth knobs side by side.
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
    // Read from the parameter's raw atomic value; anything above 0.5 counts as synced.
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

    // The page loop above showed both rate knobs, so here the pair is narrowed to the one the sync
    // state calls for.
    if (tab == 0)
    {
        rateKnob->setVisible (! synced);
        syncDivKnob->setVisible (synced);
    }

    repaint();
}

void VossmereAudioProcessorEditor::showAbout()
{
    // Only one panel exists at a time; clicking the info button while it is open does nothing.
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

    // Added last, so it lies above every other child and covers the whole window. resized keeps it
    // that size.
    addAndMakeVisible (*aboutPanel);
    aboutPanel->setBounds (getLocalBounds());
}

void VossmereAudioProcessorEditor::timerCallback()
{
    // The sync parameter may change without the editor's help, so the pair is checked on every
    // tick while page MAIN shows.
    if (tabBar.currentTab == 0)
    {
        const bool synced = apvts.getRawParameterValue ("sync")->load() > 0.5f;

        // A rate knob that is visible while synced, or hidden while free, means the pair is out of
        // date. Only then is visibility changed.
        if (rateKnob->isVisible() == synced)
        {
            rateKnob->setVisible (! synced);
            syncDivKnob->setVisible (synced);
        }
    }

    // These run in both drawing modes, because the indicator's slide and the dice flash advance
    // one step per tick.
    tabBar.animate();
    presetBar.refresh();

    // Only what moves is drawn again: the background's waves, bubbles and squiggle (all of it when
    // the glow moves), the wave display, the meters and the knobs' liquid. Everything else repaints
    // itself when it changes.
    if (! cachedDrawing)
    {
        // Without caching, the whole window is repainted on every tick: this is the reference the
        // cached path is compared with.
        repaint();
        return;
    }

    // The background returns the areas that changed since it last painted, at the current time,
    // and only those are repainted.
    for (const auto& area : background.changedSinceLastPaint (getLocalBounds(), timeSeconds()))
        repaint (area);

    waveDisplay.repaint();
    inputMeter.repaint();
    outputMeter.repaint();

    // Only the sliders of shown knobs are repainted; knobs on hidden pages are skipped.
    const auto repaintLiquid = [] (Knob& knob)
    {
        if (knob.isVisible())
            knob.slider.repaint();
    };

    for (auto* knob : { inputKnob.get(), outputKnob.get(), mixKnob.get() })
        repaintLiquid (*knob);

    for (auto* page : { &mainKnobs, &advancedKnobs, &modKnobs })
        for (auto* knob : *page)
            repaintLiquid (*knob);
}

// Every child that keeps its own drawing is switched along, so the whole window is either all
// cached or all drawn straight through Graphics.
void VossmereAudioProcessorEditor::setCachedDrawing (bool shouldCache)
{
    cachedDrawing = shouldCache;
    look.setCachedDrawing (shouldCache);
    waveDisplay.setCachedDrawing (shouldCache);
    presetBar.setCachedDrawing (shouldCache);
    inputMeter.setCachedDrawing (shouldCache);
    outputMeter.setCachedDrawing (shouldCache);

    // Texts keep their picture in an image, drawn again only when they repaint themselves: the
    // knobs' captions and value boxes, and the MOD captions.
    const auto keepPicture = [shouldCache] (juce::Component& text)
    {
        // The component takes ownership of the new image. Passing nullptr drops the kept image, so
        // the text is drawn directly again.
        text.setCachedComponentImage (shouldCache ? new KeptComponentImage (text) : nullptr);
    };

    const auto bufferTexts = [&keepPicture] (Knob& knob)
    {
        keepPicture (knob.label);

        // Every child of the slider gets a kept image, and that includes its value box.
        for (auto* valueBox : knob.slider.getChildren())
            keepPicture (*valueBox);
    };

    for (auto* knob : { inputKnob.get(), outputKnob.get(), mixKnob.get() })
        bufferTexts (*knob);

    for (auto* page : { &mainKnobs, &advancedKnobs, &modKnobs })
        for (auto* knob : *page)
            bufferTexts (*knob);

    for (auto& label : modLabels)
        keepPicture (label);

    // A full repaint, so that nothing drawn in the previous mode stays on screen.
    repaint();
}

void VossmereAudioProcessorEditor::paint (juce::Graphics& g)
{
    // One time value for the whole paint, so the background's moving layers all agree.
    const auto time = timeSeconds();

    if (! cachedDrawing)
    {
        // The reference drawing: everything is drawn anew through g, and nothing is kept.
        EditorBackground::paintReference (g, getLocalBounds(), panels, time);
        return;
    }

    // A glow drawn at a new place during a partial repaint must reach the rest of the window too.
    if (background.paint (g, getLocalBounds(), panels, time) && ! g.getClipBounds().contains (getLocalBounds()))
        repaint();
}
