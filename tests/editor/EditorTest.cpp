/*
 * Checks the editor against a table of its expected children, each row giving the probe::describe
 * text, bounds, the page that shows it, the parameter it follows and its tooltip. Rows are matched
 * by index to what probe::widgets returns, so the table order is the editor's z-order. The fixture
 * builds one processor and an editor on it. Tests change parameters through the processor's state,
 * switch pages with probe::clickTab and call the editor's timerCallback by hand, so changes that
 * wait for a tick can be checked before and after it. About-panel tests call
 * probe::runPendingMessages to carry out deletions that were posted and are still waiting.
 */
#include <gtest/gtest.h>

#include "editor/VossmereAudioProcessorEditor.h"
#include "editor/Palette.h"
#include "tests/editor/EditorProbe.h"

namespace
{
// Which page shows a child: always, MAIN, ADVANCED or MOD; the two rate knobs share MAIN by sync state.
enum Page { always, mainPage, mainUnsynced, mainSynced, advancedPage, modPage };

// One expected child of the editor. Inserting, removing or reordering a child in the editor means
// changing this table at the same index, or every later row fails.
struct Row
{
    // Must equal probe::describe of the child. Repeated texts such as "Knob RATE" and "ComboBox"
    // are told apart only by position.
    const char* description;
    juce::Rectangle<int> bounds;
    // Decides visibility through shownOn for the current tab and sync state.
    Page page;
    // Empty when the child follows no parameter; EveryControlFollowsItsParameter skips such rows.
    const char* parameterID;
    // UTF-8 text, read with juce::String::fromUTF8 because of the accented characters; "" must
    // match the empty string tooltipOf returns.
    const char* tooltip;
};

// Every child of the editor in z-order, back to front (the tooltip window stays in front of all).
const Row layout[] {
    { "WaveDisplay", { 82, 74, 420, 208 }, always, "", "" },
    { "PresetBar", { 246, 9, 400, 26 }, always, "", "" },
    { "PillToggle SYNC", { 82, 43, 74, 22 }, always, "sync", "Vitesse libre (Hz) ou calée sur le tempo du projet" },
    { "PillToggle REV", { 160, 43, 62, 22 }, always, "reverse", "Inverse le sens de déplacement de la vague" },
    { "PillToggle FREEZE", { 226, 43, 86, 22 }, always, "freeze", "Fige la vague à sa position actuelle" },
    { "TabBar", { 510, 41, 300, 26 }, always, "", "" },
    { "InfoButton", { 860, 13, 20, 20 }, always, "", "À propos : licence, code source, confidentialité" },
    { "Knob INPUT", { 12, 82, 60, 78 }, always, "inGain", "Niveau avant le banc de filtres" },
    { "Knob OUTPUT", { 820, 82, 60, 78 }, always, "outGain", "Niveau de sortie" },
    { "Knob MIX", { 820, 164, 60, 78 }, always, "mix", "Mélange signal sec / filtré" },
    { "LiquidMeter", { 37, 170, 10, 102 }, always, "", "" },
    { "LiquidMeter", { 845, 250, 10, 22 }, always, "", "" },
    { "Knob RATE", { 514, 82, 73, 92 }, mainUnsynced, "rate", "Vitesse de la vague (Hz)" },
    { "Knob RATE", { 514, 82, 73, 92 }, mainSynced, "syncDiv", "Durée d'un cycle, calée sur le tempo" },
    { "Knob MULTIPLY", { 587, 82, 73, 92 }, mainPage, "multiply", "Nombre de vagues sur le spectre" },
    { "Knob RIPPLE", { 660, 82, 73, 92 }, mainPage, "ripple", "Contre-vague : rend le mouvement irrégulier, comme de l'eau" },
    { "Knob SCAN", { 733, 82, 73, 92 }, mainPage, "scan", "0 = la vague se déplace, 100 % = elle ondule sur place" },
    { "Knob OFFSET", { 514, 182, 73, 92 }, mainPage, "offset", "Décale la vague (Rate à 0 = contrôle manuel)" },
    { "Knob INVERT", { 587, 182, 73, 92 }, mainPage, "invert", "Profondeur signée : négatif = vague inversée" },
    { "Knob GRAVITY", { 660, 182, 73, 92 }, mainPage, "gravity", "Tire la vague vers le bas ou la fait flotter" },
    { "Knob DEPTH", { 733, 182, 73, 92 }, mainPage, "depth", "Atténuation maximale des bandes (dB)" },
    { "Knob AREA LO", { 514, 82, 73, 92 }, advancedPage, "areaLow", "Début de la zone modulée (aussi à la souris sur l'écran)" },
    { "Knob AREA HI", { 587, 82, 73, 92 }, advancedPage, "areaHigh", "Fin de la zone modulée" },
    { "Knob AREA GAIN", { 660, 82, 73, 92 }, advancedPage, "areaGain", "Niveau fixe des bandes hors zone" },
    { "Knob SLOPE", { 733, 82, 73, 92 }, advancedPage, "areaSlope", "Transition douce aux bords de la zone (octaves)" },
    { "Knob RELEASE", { 514, 182, 73, 92 }, advancedPage, "release", "Temps de glissement des bandes" },
    { "Knob WIDTH", { 587, 182, 73, 92 }, advancedPage, "width", "Largeur stéréo (0 = mono)" },
    { "Knob RESO", { 660, 182, 73, 92 }, advancedPage, "resonance", "Finesse des 64 filtres" },
    { "Knob ANALOG", { 733, 182, 73, 92 }, advancedPage, "analog", "Dérive analogique des bandes + saturation douce" },
    { "Label OFFSET", { 512, 84, 98, 14 }, modPage, "", "" },
    { "ComboBox", { 522, 104, 78, 20 }, modPage, "mod1Shape", "Forme du modulateur" },
    { "Knob RATE", { 512, 142, 49, 96 }, modPage, "mod1Rate", "Vitesse du modulateur" },
    { "Knob DEPTH", { 561, 142, 49, 96 }, modPage, "mod1Depth", "Quantité de modulation" },
    { "Label INVERT", { 610, 84, 98, 14 }, modPage, "", "" },
    { "ComboBox", { 620, 104, 78, 20 }, modPage, "mod2Shape", "Forme du modulateur" },
    { "Knob RATE", { 610, 142, 49, 96 }, modPage, "mod2Rate", "Vitesse du modulateur" },
    { "Knob DEPTH", { 659, 142, 49, 96 }, modPage, "mod2Depth", "Quantité de modulation" },
    { "Label GRAVITY", { 708, 84, 98, 14 }, modPage, "", "" },
    { "ComboBox", { 718, 104, 78, 20 }, modPage, "mod3Shape", "Forme du modulateur" },
    { "Knob RATE", { 708, 142, 49, 96 }, modPage, "mod3Rate", "Vitesse du modulateur" },
    { "Knob DEPTH", { 757, 142, 49, 96 }, modPage, "mod3Depth", "Quantité de modulation" },
};

// Tab 0 is MAIN, 1 ADVANCED and 2 MOD, as the tab tests use them. For example, the syncDiv knob
// (mainSynced) on tab 0 with synced false gives false, while the rate knob (mainUnsynced) gives
// true. On any other tab both give false, whatever synced is.
bool shownOn (Page page, int tab, bool synced)
{
    switch (page)
    {
        case always: return true;
        case mainPage: return tab == 0;
        case mainUnsynced: return tab == 0 && ! synced;
        case mainSynced: return tab == 0 && synced;
        case advancedPage: return tab == 1;
        case modPage: return tab == 2;
    }

    // Reached only for a value outside the enumerators; returning here keeps the function from
    // running off its end.
    return false;
}

// A Knob keeps its tooltip on its inner slider, so it is checked before the generic case. Any
// other tooltip client reports its own text. Anything else yields an empty string, which is what
// rows with "" expect.
juce::String tooltipOf (juce::Component& c)
{
    if (auto* knob = dynamic_cast<Knob*> (&c))
        return knob->slider.getTooltip();
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
        return client->getTooltip();
    return {};
}

// Takes a value in the parameter's own units and converts it to the 0..1 range that
// setValueNotifyingHost expects. For sync, 1.0 means on. The id must name a parameter of the
// processor's state.
void setParameter (VossmereAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// The processor is declared first, so it is built before the editor and outlives it, because
// members are destroyed in reverse order.
struct EditorTest : testing::Test
{
    VossmereAudioProcessor processor;
    std::unique_ptr<VossmereAudioProcessorEditor> editor = std::make_unique<VossmereAudioProcessorEditor> (processor);

    std::vector<juce::Component*> widgets() { return probe::widgets (*editor); }

    // A size mismatch stops only this helper: ASSERT_EQ returns from the void function and the
    // test goes on. Each failure names the tab, row, description and parameter.
    void expectPageShown (int tab, bool synced)
    {
        const auto children = widgets();
        ASSERT_EQ (children.size(), std::size (layout));

        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ (children[i]->isVisible(), shownOn (layout[i].page, tab, synced))
                << "tab " << tab << ", row " << i << " " << layout[i].description << " (" << layout[i].parameterID << ")";
    }
};
} // namespace

// Builds a second editor through the processor's own factory and owns it here, separate from the
// fixture's editor. The window is fixed at 892 x 292.
TEST_F (EditorTest, ProcessorCreatesAFixedSizeEditor)
{
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    ASSERT_NE (dynamic_cast<VossmereAudioProcessorEditor*> (created.get()), nullptr);
    EXPECT_EQ (created->getWidth(), 892);
    EXPECT_EQ (created->getHeight(), 292);
    EXPECT_FALSE (created->isResizable());
}

// Checks every row's type, bounds and tooltip, then checks the tooltip window on its own. The
// table has no row for the tooltip window, so the count assertion requires probe::widgets to leave
// it out.
TEST_F (EditorTest, ChildrenInZOrderWithTheirBoundsAndTooltips)
{
    const auto children = widgets();
    ASSERT_EQ (children.size(), std::size (layout));

    for (size_t i = 0; i < children.size(); ++i)
    {
        const auto& row = layout[i];
        EXPECT_EQ (probe::describe (*children[i]), row.description) << "row " << i;
        EXPECT_EQ (children[i]->getBounds(), row.bounds) << "row " << i << " " << row.description;
        EXPECT_EQ (tooltipOf (*children[i]), juce::String::fromUTF8 (row.tooltip)) << "row " << i;
    }

    // The tooltip window must be the last, frontmost child and stay hidden until a tooltip is due.
    auto* front = editor->getChildren().getLast();
    EXPECT_NE (dynamic_cast<juce::TooltipWindow*> (front), nullptr);
    EXPECT_FALSE (front->isVisible());
}

// Sets every attached parameter to normalised 0.73 and checks its control straight away, with no
// timer tick. Controls on hidden pages are checked too.
TEST_F (EditorTest, EveryControlFollowsItsParameter)
{
    const auto children = widgets();
    ASSERT_EQ (children.size(), std::size (layout));

    for (size_t i = 0; i < children.size(); ++i)
    {
        const juce::String id (layout[i].parameterID);
        if (id.isEmpty())
            continue;

        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (0.73f);
        // Turned back into plain units, because knobs show plain values. The knob tolerance scales
        // with size: a plain value of 50 allows 0.051, and a value near 0 allows about 0.001.
        const auto plain = parameter->convertFrom0to1 (parameter->getValue());

        // 0.73 is above the midpoint, so boolean parameters read as on. A choice parameter's plain
        // value is its item index, truncated here to compare with the box's selected index.
        if (auto* knob = dynamic_cast<Knob*> (children[i]))
            EXPECT_NEAR (knob->slider.getValue(), plain, 1.0e-3 * (std::abs (plain) + 1.0f)) << id;
        else if (auto* toggle = dynamic_cast<PillToggle*> (children[i]))
            EXPECT_TRUE (toggle->getToggleState()) << id;
        else if (auto* box = dynamic_cast<juce::ComboBox*> (children[i]))
            EXPECT_EQ (box->getSelectedItemIndex(), (int) plain) << id;
        else
            ADD_FAILURE() << "no control for " << id;
    }
}

// sendNotificationSync makes the toggle's parameter link write the value before the check. The raw
// value is then compared with the 0.5 midpoint in both directions.
TEST_F (EditorTest, TogglesWriteTheirParameters)
{
    for (auto [caption, id] : { std::pair { "SYNC", "sync" }, { "REV", "reverse" }, { "FREEZE", "freeze" } })
    {
        auto* toggle = probe::findWidget<PillToggle> (*editor, juce::String ("PillToggle ") + caption);
        ASSERT_NE (toggle, nullptr) << caption;

        toggle->setToggleState (true, juce::sendNotificationSync);
        EXPECT_GT (processor.apvts.getRawParameterValue (id)->load(), 0.5f) << id;
        toggle->setToggleState (false, juce::sendNotificationSync);
        EXPECT_LT (processor.apvts.getRawParameterValue (id)->load(), 0.5f) << id;
    }
}

TEST_F (EditorTest, ChoosingSquareSetsTheSecondModulatorShape)
{
    // Index 1 among children described as "ComboBox" is the second one in z-order, which the table
    // ties to mod2Shape.
    auto* box = probe::findWidget<juce::ComboBox> (*editor, "ComboBox", 1);
    ASSERT_NE (box, nullptr);

    const juce::StringArray expectedItems { "Sine", "Triangle", "Ramp", "Square", "Random" };
    ASSERT_EQ (box->getNumItems(), expectedItems.size());
    for (int i = 0; i < box->getNumItems(); ++i)
    {
        EXPECT_EQ (box->getItemText (i), expectedItems[i]);
        // Item ids are the index plus 1, since a ComboBox reserves id 0 for "nothing selected".
        EXPECT_EQ (box->getItemId (i), i + 1);
    }

    // Id 4 is "Square", at index 3, so the raw choice value must be 3. mod1Shape staying at 0
    // shows that only the second box's parameter moved.
    box->setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("mod2Shape")->load(), 3.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("mod1Shape")->load(), 0.0f);
}

// A new editor opens on MAIN with sync off. The test visits MOD and ADVANCED and returns to MAIN,
// checking every child each time.
TEST_F (EditorTest, TabsShowTheirPages)
{
    expectPageShown (0, false);

    probe::clickTab (*editor, 2);
    expectPageShown (2, false);

    probe::clickTab (*editor, 1);
    expectPageShown (1, false);

    probe::clickTab (*editor, 0);
    expectPageShown (0, false);
}

// Changing sync does not swap the two rate knobs until the next timerCallback.
TEST_F (EditorTest, SyncSwapsTheRateKnobsAtTheNextTick)
{
    setParameter (processor, "sync", 1.0f);
    expectPageShown (0, false); // not at once
    editor->timerCallback();
    expectPageShown (0, true);

    // Off the MAIN page the pair is left alone; showing MAIN again sets it.
    probe::clickTab (*editor, 1);
    // The tick comes while ADVANCED is shown, where both rate knobs are hidden whatever the sync
    // state is.
    setParameter (processor, "sync", 0.0f);
    editor->timerCallback();
    expectPageShown (1, false);
    probe::clickTab (*editor, 0);
    expectPageShown (0, false);

    // No tick this time: switching back to MAIN is enough for the new sync state to apply.
    setParameter (processor, "sync", 1.0f);
    probe::clickTab (*editor, 2);
    probe::clickTab (*editor, 0);
    expectPageShown (0, true);
}

// The preset bar shows "Init" until a tick reads the new name from the processor's preset manager.
TEST_F (EditorTest, PresetBarShowsANameChangedElsewhereAtTheNextTick)
{
    auto* bar = probe::findWidget<PresetBar> (*editor, "PresetBar");
    ASSERT_NE (bar, nullptr);

    // As when the host restores a state that carries another preset name.
    processor.presetManager.setCurrentPresetName ("Restored");
    EXPECT_EQ (bar->getDisplayedName(), "Init");
    editor->timerCallback();
    EXPECT_EQ (bar->getDisplayedName(), "Restored");

    // After rollDice and one tick, the flash value must equal 0.82 * 0.82 exactly, since float
    // equality is used.
    bar->rollDice();
    editor->timerCallback();
    EXPECT_EQ (bar->getFlash(), 0.82f * 0.82f);
}

// Replaces the fixture's editor after sync is already on, so the constructor itself must read the
// sync state.
TEST_F (EditorTest, ANewEditorOpensOnMainWithTheCurrentSyncState)
{
    setParameter (processor, "sync", 1.0f);
    editor = std::make_unique<VossmereAudioProcessorEditor> (processor);
    expectPageShown (0, true);
}

TEST_F (EditorTest, InfoButtonOpensOneAboutPanelAtATime)
{
    auto* info = probe::findWidget<InfoButton> (*editor, "InfoButton");
    ASSERT_NE (info, nullptr);
    // Looks only at the editor's direct children, so a panel is counted only while it is still
    // attached to the editor.
    const auto panels = [this]
    {
        std::vector<AboutPanel*> found;
        for (auto* child : editor->getChildren())
            if (auto* panel = dynamic_cast<AboutPanel*> (child))
                found.push_back (panel);
        return found;
    };

    // A second click while a panel exists must not add another one.
    info->onClick();
    info->onClick(); // e.g. from the keyboard while the panel covers the button
    ASSERT_EQ (panels().size(), 1u);
    auto* panel = panels().front();
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 892, 292));
    EXPECT_TRUE (panel->isVisible());
    const auto& children = editor->getChildren();
    // The panel covers the whole window and sits just behind the tooltip window, above every other
    // child.
    EXPECT_EQ (children[children.size() - 2], panel); // in front of all but the tooltip window

    // close() posts the panel's deletion. Until the posted message runs, the panel is still a
    // child and a click does nothing.
    panel->close();
    info->onClick(); // still waiting for its deletion: nothing happens
    ASSERT_EQ (panels().size(), 1u);
    EXPECT_EQ (panels().front(), panel);

    // Carries out the posted deletion; after that, a click opens a new full-window panel.
    probe::runPendingMessages();
    EXPECT_TRUE (panels().empty());

    info->onClick();
    ASSERT_EQ (panels().size(), 1u);
    EXPECT_EQ (panels().front()->getBounds(), juce::Rectangle<int> (0, 0, 892, 292));
}

TEST_F (EditorTest, ClosingTheEditorTakesTheAboutPanelWithIt)
{
    // Notes, as the panel goes, whether it was still open and whether the info button was still there.
    struct DeletionWatch : juce::ComponentListener
    {
        // A SafePointer becomes null once its component is deleted, which shows whether the info
        // button outlived the panel.
        juce::Component::SafePointer<juce::Component> otherChild;
        bool deleted = false, wasOpen = false, otherChildAlive = false;

        // Runs while the panel is being deleted, so visibility and the info button's state are
        // read at that moment.
        void componentBeingDeleted (juce::Component& panel) override
        {
            deleted = true;
            wasOpen = panel.isVisible();
            otherChildAlive = otherChild != nullptr;
        }
    };

    // First pass: the panel is still open when the editor goes. Second pass: the panel was closed
    // first and its deletion is waiting.
    for (const bool closeFirst : { false, true })
    {
        editor = std::make_unique<VossmereAudioProcessorEditor> (processor);
        auto* info = probe::findWidget<InfoButton> (*editor, "InfoButton");
        ASSERT_NE (info, nullptr);
        info->onClick();
        auto* panel = probe::findWidget<AboutPanel> (*editor, "AboutPanel");
        ASSERT_NE (panel, nullptr);

        if (closeFirst)
            panel->close(); // its deletion is posted and still waiting

        DeletionWatch watch;
        watch.otherChild = info;
        panel->addComponentListener (&watch);
        editor.reset();

        // The panel went first, and an open one was never closed (so it called no onClose).
        EXPECT_TRUE (watch.deleted) << closeFirst;
        EXPECT_TRUE (watch.otherChildAlive) << closeFirst;
        // An open panel is still visible as it is deleted. A closed one was already hidden by
        // close().
        EXPECT_EQ (watch.wasOpen, ! closeFirst) << closeFirst;

        // Clears any posted messages before the next pass builds a new editor.
        probe::runPendingMessages();
    }
}

// Paints the whole editor into one image.
TEST_F (EditorTest, PaintsTheWholeWindow)
{
    const auto image = probe::paint (*editor);

    // The tab indicator under MAIN: tab bar at (510, 41), bar at (20, 23, 60, 2) inside it.
    EXPECT_EQ (image.getPixelAt (560, 64), kAccent);
    // The tab bar's indicator is at (510 + 20, 41 + 23), 60 by 2 pixels, so x 560 at rows 64 and
    // 65 falls inside it.
    EXPECT_EQ (image.getPixelAt (560, 65), kAccent);

    // The backdrop is opaque everywhere.
    for (auto [x, y] : { std::pair { 0, 0 }, { 891, 291 }, { 300, 150 }, { 5, 290 } })
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
}
