/*
 * Exercises PresetBar, the strip over the processor's PresetManager with five zones in a row:
 * previous, name, next, SAVE and dice. A fixture wipes the real preset folder, writes preset files
 * into it and builds a 400 by 26 bar. Tests then click zones, step presets, build the preset menu
 * and feed results to the static handlers, and create the save dialog and feed it results too.
 * Those handlers take a SafePointer to the bar, so several tests destroy the bar first and check
 * that late results change nothing. The last tests paint the bar into images and compare pixels.
 */
#include <gtest/gtest.h>

#include "editor/PresetBar.h"
#include "engine/StateChunk.h"
#include "engine/VossmereAudioProcessor.h"
#include "presets/PresetFolder.h"
#include "tests/editor/EditorProbe.h"
#include "tests/support/UntrustedXmlCases.h"

#include <functional>
#include <set>

namespace
{
// The ten factory presets in index order; each menu item id is its index plus one.
const juce::String factoryNames[] { "Still Water",    "Tidal Sweep",     "Rain on Glass", "Deep Current",
                                    "Hypnotic Pulse", "Riptide",         "Surface Shimmer",
                                    "Whirlpool",      "Frozen Lake",     "Monsoon" };

// Runs queued message-thread callbacks, and those they queue in turn, until `done` holds or a second
// has passed.
bool runMessagesUntil (const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 1000;

    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

    // Checked once more, so a condition met right at the deadline still counts.
    return done();
}

juce::AlertWindow* openDialog()
{
    // Null when nothing is modal or when the modal component is not an AlertWindow.
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

// A flattened copy of one menu item, so whole menus compare with == and print field by field when
// gtest reports a mismatch.
struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled, ticked, header, separator;

    bool operator== (const MenuEntry& other) const
    {
        return std::tie (id, text, enabled, ticked, header, separator)
               == std::tie (other.id, other.text, other.enabled, other.ticked, other.header, other.separator);
    }
};

std::ostream& operator<< (std::ostream& os, const MenuEntry& e)
{
    return os << "{" << e.id << ", \"" << e.text << "\", enabled " << e.enabled << ", ticked " << e.ticked
              << ", header " << e.header << ", separator " << e.separator << "}";
}

// Section headers carry id 0 and are enabled and never ticked.
MenuEntry header (const juce::String& text) { return { 0, text, true, false, true, false }; }
MenuEntry item (int id, const juce::String& text, bool ticked = false) { return { id, text, true, ticked, false, false }; }

std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    // With no second argument the iterator stays on the top level, in menu order, and headers and
    // separators come out as entries too.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        entries.push_back ({ i.itemID, i.text, i.isEnabled, i.isTicked, i.isSectionHeader, i.isSeparator });
    }

    return entries;
}

std::vector<int> tickedIds (const juce::PopupMenu& menu)
{
    std::vector<int> ids;

    for (const auto& e : entriesOf (menu))
        if (e.ticked)
            ids.push_back (e.id);

    return ids;
}

juce::MouseEvent clickAt (juce::Component& target, juce::Point<int> position)
{
    return probe::mouseAt (target, (float) position.x, (float) position.y);
}

class PresetBarTest : public testing::Test
{
protected:
    PresetBarTest()
    {
        // The constructor body runs after all members exist, so the processor and bar are built
        // before the folder is wiped and recreated empty.
        folder.deleteRecursively();
        folder.createDirectory();
        // 400 by 26 is the size that every layout and hit-test number below assumes.
        bar->setBounds (0, 0, 400, 26);
        // Replaces the bar's folder reveal with a recorder, so command 1001 opens nothing and
        // tests can read which folder it asked for.
        bar->revealFolder = [this] (const juce::File& f) { revealed.add (f); };
    }

    ~PresetBarTest() override
    {
        // Closes any menu or dialog a test left open and runs their queued callbacks now, while
        // the bar and processor still exist, since members are destroyed only after this body.
        juce::PopupMenu::dismissAllActiveMenus();

        if (auto* dialog = openDialog())
            dialog->exitModalState (0);

        probe::runPendingMessages();
        folder.deleteRecursively();
    }

    // A valid preset file holding the current settings, named as given.
    juce::File writePreset (const juce::String& name)
    {
        const auto file = folder.getChildFile (name + ".vmpreset");
        // The file holds the processor's current state as XML, so loading it restores the same
        // settings under the file's name.
        processor.apvts.copyState().createXml()->writeTo (file);
        return file;
    }

    void writePresets (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            writePreset (name);
    }

    PresetManager& presets() { return processor.presetManager; }

    // Declared first, so it is initialised before the processor and the bar.
    const juce::File folder = getPresetFolder();
    VossmereAudioProcessor processor;
    std::unique_ptr<PresetBar> bar = std::make_unique<PresetBar> (processor);
    juce::Array<juce::File> revealed;
};

TEST_F (PresetBarTest, LaysOutFivePiecesWithGapsAtEditorSize)
{
    // Zones 1 to 5 are previous, name, next, SAVE and dice. The gaps between them are 3, 3, 8 and
    // 6 pixels: 26 + 3 = 29, 29 + 244 + 3 = 276, 302 + 8 = 310, 364 + 6 = 370, and 370 + 30 ends
    // at 400.
    const std::pair<int, juce::Rectangle<int>> expected[] {
        { 1, { 0, 0, 26, 26 } }, { 2, { 29, 0, 244, 26 } }, { 3, { 276, 0, 26, 26 } },
        { 4, { 310, 0, 54, 26 } }, { 5, { 370, 0, 30, 26 } },
    };

    for (const auto& [zone, bounds] : expected)
        EXPECT_EQ (bar->getZoneBounds (zone), bounds) << "zone " << zone;
}

TEST_F (PresetBarTest, HitTestCoversEachPieceAndNotTheGaps)
{
    // Every column of the bar, first to last, with the zone it belongs to.
    std::vector<int> expected;
    // Zone 0 means no zone. The widths sum to 400, which the size check confirms before the scan.
    const std::pair<int, int> runs[] { { 1, 26 }, { 0, 3 }, { 2, 244 }, { 0, 3 }, { 3, 26 },
                                       { 0, 8 }, { 4, 54 }, { 0, 6 }, { 5, 30 } };

    for (auto [zone, width] : runs)
        expected.insert (expected.end(), (size_t) width, zone);

    ASSERT_EQ (expected.size(), 400u);

    // The top, middle and bottom rows show that each zone spans the bar's full height.
    for (int x = 0; x < 400; ++x)
        for (int y : { 0, 13, 25 })
            EXPECT_EQ (bar->zoneAt ({ x, y }), expected[(size_t) x]) << x << ", " << y;

    // One pixel past each edge, including row 26 just below the bar, lies outside every zone.
    for (auto p : { juce::Point<int> { -1, 10 }, { 400, 10 }, { 10, 26 }, { 100, -1 } })
        EXPECT_EQ (bar->zoneAt (p), 0) << p.toString();
}

TEST_F (PresetBarTest, StepsThroughFactoryPresetsThenUserFiles)
{
    using Setup = std::function<void (PresetManager&)>;
    // A fresh processor starts on Init with no factory index, so it sits outside the step order.
    const Setup newInstance = [] (PresetManager&) {};
    const auto factory = [] (int i) { return Setup ([i] (PresetManager& p) { p.loadFactoryPreset (i); }); };
    const auto file = [this] (const char* name)
    { return Setup ([this, name] (PresetManager& p) { p.loadPresetFile (folder.getChildFile (juce::String (name) + ".vmpreset")); }); };
    const Setup random = [] (PresetManager& p) { p.randomise(); };
    const Setup restoredStillWater = [] (PresetManager& p) { p.setCurrentPresetName ("Still Water"); };

    struct Case
    {
        const char* what;
        std::initializer_list<const char*> files;
        Setup setup;
        int delta;
        juce::String expectedName;
        int expectedIndex;
        std::initializer_list<const char*> unreadable = {};
    };

    // Steps go through factory presets 0 to 9, then the user files in sorted order, then back to
    // factory 0. A name outside that order, such as Init or a Random name, goes to factory 0 on
    // next, and on previous to the last file, or to Monsoon when there are no files. A factory
    // index counts before any name. A name restored without an index matches no factory name, and
    // it matches file names only case-sensitively, as "Still Water" against the file "still water"
    // shows.
    const Case cases[] {
        { "new instance, next", {}, newInstance, +1, "Still Water", 0 },
        { "new instance, previous, no files", {}, newInstance, -1, "Monsoon", 9 },
        { "new instance, previous, with files", { "a", "b", "c" }, newInstance, -1, "c", -1 },
        { "first factory, previous, no files", {}, factory (0), -1, "Monsoon", 9 },
        { "first factory, previous, with files", { "a", "b", "c" }, factory (0), -1, "c", -1 },
        { "last factory, next, with files", { "a", "b" }, factory (9), +1, "a", -1 },
        { "factory in the middle, next", {}, factory (4), +1, "Riptide", 5 },
        { "first file, previous", { "a", "b" }, file ("a"), -1, "Monsoon", 9 },
        { "first file, next", { "a", "b" }, file ("a"), +1, "b", -1 },
        { "last file, next wraps", { "a", "b", "c" }, file ("c"), +1, "Still Water", 0 },
        { "factory index beats a same-named file", { "Deep Current", "zeta" }, factory (3), +1, "Hypnotic Pulse", 4 },
        { "random preset, next", { "a", "b" }, random, +1, "Still Water", 0 },
        { "random preset, previous", { "a", "b" }, random, -1, "b", -1 },
        { "file names match case-sensitively", { "still water", "zz" }, restoredStillWater, +1, "Still Water", 0 },
        { "restored name of a file", { "still water", "zz" },
          [] (PresetManager& p) { p.setCurrentPresetName ("still water"); }, +1, "zz", -1 },
        { "the last file of the current name wins", { "Twice", "zz" },
          [this] (PresetManager& p)
          {
              // On a case-sensitive file system this leaves two files both named Twice; the step
              // counts from the later one, so it lands on zz.
              folder.getChildFile ("Twice.vmpreset").copyFileTo (folder.getChildFile ("Twice.VMPRESET"));
              p.setCurrentPresetName ("Twice");
          },
          +1, "zz", -1 },
        { "a file goes by its printable name", { "a\x01" "b", "c" }, file ("a\x01" "b"), +1, "c", -1 },
        { "a file goes by its printable name, previous", { "a\x01" "b", "c" }, file ("c"), -1, "ab", -1 },

        // A step passes over files that cannot be read and lands on the next preset in its direction
        // that loads, wrapping through the factory presets as it goes.
        { "next over an unreadable file", { "b" }, factory (9), +1, "b", -1, { "a" } },
        { "previous over an unreadable file", { "b" }, file ("b"), -1, "Monsoon", 9, { "a" } },
        { "previous wraps over the unreadable last file", { "a" }, factory (0), -1, "a", -1, { "z" } },
        { "next wraps over the unreadable last file", { "a" }, file ("a"), +1, "Still Water", 0, { "z" } },
        { "no readable file, next", {}, factory (9), +1, "Still Water", 0, { "a", "b", "c" } },
        { "no readable file, previous", {}, factory (0), -1, "Monsoon", 9, { "a", "b", "c" } },
        { "new instance, previous over unreadable files", { "a" }, newInstance, -1, "a", -1, { "b", "c" } },
    };

    for (const auto& c : cases)
    {
        // Each case starts from its own folder contents, processor and bar, so nothing carries
        // over from the case before; the fixture's bar is unused here.
        folder.deleteRecursively();
        folder.createDirectory();
        writePresets (c.files);

        // Overwritten with text that is not a preset, so the file is listed but cannot load.
        for (auto* name : c.unreadable)
            folder.getChildFile (juce::String (name) + ".vmpreset").replaceWithText ("not a preset");

        VossmereAudioProcessor fresh;
        PresetBar freshBar (fresh);
        c.setup (fresh.presetManager);

        // The step also refreshes the bar, since the displayed name must match with no refresh
        // call here. A file whose name has a control byte between a and b is stepped to and shown
        // as ab.
        freshBar.stepPreset (c.delta);

        EXPECT_EQ (fresh.presetManager.getCurrentPresetName(), c.expectedName) << c.what;
        // -1 whenever the current preset is a file.
        EXPECT_EQ (fresh.presetManager.currentFactoryIndex, c.expectedIndex) << c.what;
        EXPECT_EQ (freshBar.getDisplayedName(), c.expectedName) << c.what;
    }
}

TEST_F (PresetBarTest, ClicksActOnTheirZoneOnly)
{
    // (27, 13) falls in the 3-pixel gap after previous and (305, 13) in the 8-pixel gap before
    // SAVE, so neither click loads a preset, opens a menu or opens a dialog.
    bar->mouseDown (clickAt (*bar, { 27, 13 }));
    bar->mouseDown (clickAt (*bar, { 305, 13 }));
    EXPECT_EQ (presets().getCurrentPresetName(), "Init");
    // dismissAllActiveMenus returns whether any menu was open, which lets it serve as a probe
    // here.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (openDialog(), nullptr);

    // Next from Init goes to the first factory preset; previous from there wraps to the last, as
    // no files exist.
    bar->mouseDown (clickAt (*bar, { 289, 13 }));
    EXPECT_EQ (presets().getCurrentPresetName(), "Still Water");

    bar->mouseDown (clickAt (*bar, { 0, 0 }));
    EXPECT_EQ (presets().getCurrentPresetName(), "Monsoon");

    // The bar's bottom-right pixel still belongs to the dice.
    bar->mouseDown (clickAt (*bar, { 399, 25 }));
    EXPECT_EQ (presets().getCurrentPresetName(), "Random #1");

    bar->mouseDown (clickAt (*bar, { 150, 13 }));
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    // The top-left pixel of SAVE opens the save dialog, whose title is checked.
    bar->mouseDown (clickAt (*bar, { 310, 0 }));
    ASSERT_NE (openDialog(), nullptr);
    EXPECT_EQ (openDialog()->getName(), "Enregistrer le preset");
}

TEST_F (PresetBarTest, RefreshFollowsTheNameWhoeverChangesIt)
{
    EXPECT_EQ (bar->getDisplayedName(), "Init");

    presets().setCurrentPresetName ("Elsewhere");
    // The bar keeps the name it last read, so a name set directly on the manager shows only after
    // refresh().
    EXPECT_EQ (bar->getDisplayedName(), "Init");
    bar->refresh();
    EXPECT_EQ (bar->getDisplayedName(), "Elsewhere");

    presets().setCurrentPresetName ("");
    bar->refresh();
    // An empty name is shown as empty, not replaced.
    EXPECT_EQ (bar->getDisplayedName(), "");
}

// A host's state may name the settings with control characters, which the plug-in never stores
// itself: the bar, its menu, its steps and the save dialog go by the printable name, while the state
// is saved again as it was read.
TEST_F (PresetBarTest, RestoredNameShowsPrintableAndIsSavedAsRead)
{
    writePresets ({ "TabLineEnd", "zz" });
    // The XML character references put a tab, a line feed and a carriage return inside the stored
    // name.
    const auto chunk = stateChunkHolding ("<PARAMETERS presetName=\"Tab&#9;Line&#10;End&#13;\"/>");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    const auto saveState = [this]
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    };

    const auto restored = saveState();
    // The state saved again keeps those characters exactly as they were read.
    EXPECT_EQ (parseStateChunk (restored.getData(), restored.getSize())["presetName"].toString(), "Tab\tLine\nEnd\r");

    bar->refresh();
    EXPECT_EQ (bar->getDisplayedName(), "TabLineEnd");
    // The printable name matches the file TabLineEnd, which sorts before zz and so takes id 100.
    EXPECT_EQ (tickedIds (bar->buildPresetMenu (presets().getUserPresetFiles())), std::vector<int> { 100 });
    EXPECT_EQ (bar->createSaveDialog()->getTextEditorContents ("name"), "TabLineEnd");
    // Showing, listing and offering the name leave the state to save unchanged.
    EXPECT_EQ (saveState(), restored);

    // The step counts from that file, so next lands on zz.
    bar->stepPreset (+1);
    EXPECT_EQ (bar->getDisplayedName(), "zz");
}

TEST_F (PresetBarTest, DiceTurnDecaysOverThirtyFiveSteps)
{
    // Before any roll the flash is off and the dice rests on face 5.
    EXPECT_EQ (bar->getFlash(), 0.0f);
    EXPECT_EQ (bar->getDiceFace(), 5);

    bar->rollDice();
    EXPECT_EQ (presets().getCurrentPresetName(), "Random #1");
    EXPECT_EQ (bar->getDisplayedName(), "Random #1");
    // A roll loads the next Random name, shows it and sets the flash to 0.82.
    EXPECT_EQ (bar->getFlash(), 0.82f);

    auto expected = 0.82f;
    int steps = 1;

    // Each refresh multiplies the flash by 0.82 while it is above 0.001, then leaves it alone.
    // From 0.82, 34 refreshes reach 0.82^35, about 0.00096, which is the first value at or below
    // 0.001 (0.82^34 is about 0.00117). Counting the roll, that makes 35 values. The expected
    // value is built by the same float multiplications, so exact equality holds.
    for (int tick = 0; tick < 100; ++tick)
    {
        const auto before = bar->getFlash();
        bar->refresh();

        if (bar->getFlash() == before)
            continue;

        expected *= 0.82f;
        ++steps;
        EXPECT_EQ (bar->getFlash(), expected);
        EXPECT_GT (before, 0.001f);
    }

    EXPECT_EQ (steps, 35);
    EXPECT_LE (bar->getFlash(), 0.001f);
    EXPECT_GT (bar->getFlash(), 0.0f);

    bar->rollDice();
    EXPECT_EQ (bar->getFlash(), 0.82f);
    // A second roll restarts the flash, and the Random number goes up by one.
    EXPECT_EQ (presets().getCurrentPresetName(), "Random #2");
}

TEST_F (PresetBarTest, DiceFacesAreFreshDrawsFromOneToSix)
{
    std::set<int> faces;

    // Every face from 1 to 6 must turn up at least once in 300 rolls. With equal odds, a face
    // would stay unseen with a chance of about 6 × (5/6)^300, around 1e-23.
    for (int roll = 0; roll < 300; ++roll)
    {
        bar->rollDice();
        faces.insert (bar->getDiceFace());
    }

    EXPECT_EQ (faces, (std::set<int> { 1, 2, 3, 4, 5, 6 }));
}

TEST_F (PresetBarTest, MenuListsFactoryPresetsFilesAndCommands)
{
    // The top level holds a factory header, the ten factory presets with ids 1 to 10, and a user
    // header. After those come a separator and the three commands in this order: save 1000, random
    // 1002 and open folder 1001.
    std::vector<MenuEntry> expected { header ("PRESETS D'USINE") };

    for (int i = 0; i < 10; ++i)
        expected.push_back (item (i + 1, factoryNames[i]));

    expected.push_back (header ("MES PRESETS"));
    const auto placeholderAt = expected.size();
    // With no files, the user section holds one disabled placeholder with id -1.
    expected.push_back ({ -1, "(aucun pour l'instant, clique sur SAVE)", false, false, false, false });
    expected.push_back ({ 0, {}, true, false, false, true });
    expected.push_back (item (1000, juce::String::fromUTF8 ("Enregistrer les réglages actuels...")));
    expected.push_back (item (1002, "Random (tout au hasard)"));
    expected.push_back (item (1001, "Ouvrir le dossier des presets"));

    EXPECT_EQ (entriesOf (bar->buildPresetMenu ({})), expected);

    // The listed order ignores case (apple, Banana, cherry), and names are shown in printable
    // form, so the file with a control byte shows as date. Ids run from 100 in that order.
    writePresets ({ "cherry", "apple", "Banana", "d\x01" "ate" });
    expected.erase (expected.begin() + (long) placeholderAt);
    expected.insert (expected.begin() + (long) placeholderAt,
                     { item (100, "apple"), item (101, "Banana"), item (102, "cherry"), item (103, "date") });

    EXPECT_EQ (entriesOf (bar->buildPresetMenu (presets().getUserPresetFiles())), expected);
}

TEST_F (PresetBarTest, MenuTicksTheCurrentPresetOnly)
{
    writePresets ({ "Deep Current", "Random #1", "b", "z\x01" "z" });
    // The same file list serves every step, which fixes ids 100 to 103.
    const auto files = presets().getUserPresetFiles();
    ASSERT_EQ (files.size(), 4); // "b", "Deep Current", "Random #1", "z\x01z"

    const std::pair<const char*, std::function<void()>> steps[] {
        { "new instance", [] {} },
        { "factory 3", [this] { presets().loadFactoryPreset (3); } },
        { "file b", [this] { presets().loadPresetFile (folder.getChildFile ("b.vmpreset")); } },
        { "first random", [this] { presets().randomise(); } },
        { "second random", [this] { presets().randomise(); } },
        { "same name in other case", [this] { presets().setCurrentPresetName ("B"); } },
        { "file named with a control character",
          [this] { presets().loadPresetFile (folder.getChildFile ("z\x01" "z.vmpreset")); } },
    };
    // The steps apply in turn on one manager. Factory 3 ticks only id 4 and not the file Deep
    // Current, since the index decides. The first random name, Random #1, matches a file and ticks
    // 102. Random #2 and the name B match nothing, because matching is case-sensitive. The
    // control-character file ticks by its own id, 103.
    const std::vector<int> expected[] { {}, { 4 }, { 100 }, { 102 }, {}, {}, { 103 } };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        steps[i].second();
        EXPECT_EQ (tickedIds (bar->buildPresetMenu (files)), expected[i]) << steps[i].first;
    }
}

TEST_F (PresetBarTest, MenuOffersNineHundredFilesAtMost)
{
    juce::Array<juce::File> files;

    // Names are zero-padded to four digits, so their order is their number; the files are never
    // written, as only their names are listed.
    for (int i = 0; i < 905; ++i)
        files.add (folder.getChildFile ("p" + juce::String (i).paddedLeft ('0', 4) + ".vmpreset"));

    std::vector<int> ids;

    for (const auto& e : entriesOf (bar->buildPresetMenu (files)))
        if (e.id >= 100)
            ids.push_back (e.id);

    // 900 file ids from 100 to 999 plus the three commands: the last five files are left out, and
    // file ids stop just below 1000, the first command id.
    ASSERT_EQ (ids.size(), 903u);
    EXPECT_EQ (ids[0], 100);
    EXPECT_EQ (ids[899], 999);
    EXPECT_EQ (std::vector<int> (ids.end() - 3, ids.end()), (std::vector<int> { 1000, 1002, 1001 }));
}

TEST_F (PresetBarTest, MenuResultsActOnTheChosenItem)
{
    writePresets ({ "a", "b" });
    const auto files = presets().getUserPresetFiles();
    const PresetBar::SafePointer<PresetBar> safeBar (bar.get());

    struct Case
    {
        int result;
        juce::String expectedName; // the bar refreshes, so it shows the same
        int expectedIndex;
    };

    // Ids 1 to 10 load factory preset id - 1, and 100 and 101 load the two files. The ids 11, 99,
    // 102 (past the two files), 999, 1003 and 5000 load nothing.
    const Case cases[] {
        { 1, "Still Water", 0 },  { 10, "Monsoon", 9 }, { 11, "Elsewhere", 7 }, { 99, "Elsewhere", 7 },
        { 100, "a", -1 },         { 101, "b", -1 },     { 102, "Elsewhere", 7 }, { 999, "Elsewhere", 7 },
        { 1003, "Elsewhere", 7 }, { 5000, "Elsewhere", 7 },
    };

    for (const auto& c : cases)
    {
        // Each case starts from factory 7 renamed Elsewhere, so a result that loads nothing must
        // leave that name and index 7 untouched.
        presets().loadFactoryPreset (7);
        presets().setCurrentPresetName ("Elsewhere");

        PresetBar::handleMenuResult (safeBar, files, c.result);

        EXPECT_EQ (presets().getCurrentPresetName(), c.expectedName) << c.result;
        EXPECT_EQ (presets().currentFactoryIndex, c.expectedIndex) << c.result;
        EXPECT_EQ (bar->getDisplayedName(), c.expectedName) << c.result;
    }

    // None of these ids reveals the folder or opens the save dialog.
    EXPECT_TRUE (revealed.isEmpty());
    EXPECT_EQ (openDialog(), nullptr);
}

TEST_F (PresetBarTest, MenuCommandsAndDismissal)
{
    const PresetBar::SafePointer<PresetBar> safeBar (bar.get());
    presets().setCurrentPresetName ("Elsewhere");

    // 0 and -1 mean the menu was dismissed: nothing loads and the bar is not refreshed, so it
    // still shows Init though the name is Elsewhere.
    for (int dismissed : { 0, -1 })
        PresetBar::handleMenuResult (safeBar, {}, dismissed);

    EXPECT_EQ (bar->getDisplayedName(), "Init");

    // The reveal goes through the fixture's recorder with the preset folder, and this result does
    // refresh the bar.
    PresetBar::handleMenuResult (safeBar, {}, 1001);
    ASSERT_EQ (revealed.size(), 1);
    EXPECT_EQ (revealed[0], getPresetFolder());
    EXPECT_EQ (bar->getDisplayedName(), "Elsewhere");

    // Random goes through the dice, and the callback refreshes once more.
    PresetBar::handleMenuResult (safeBar, {}, 1002);
    EXPECT_EQ (bar->getDisplayedName(), "Random #1");
    // The roll sets 0.82, and the extra refresh decays it once.
    EXPECT_EQ (bar->getFlash(), 0.82f * 0.82f);

    // Save opens the dialog rather than saving at once.
    PresetBar::handleMenuResult (safeBar, {}, 1000);
    ASSERT_NE (openDialog(), nullptr);
    EXPECT_EQ (openDialog()->getName(), "Enregistrer le preset");
}

TEST_F (PresetBarTest, FileDeletedWhileTheMenuIsOpenChangesNothing)
{
    writePresets ({ "a", "b" });
    const auto files = presets().getUserPresetFiles();
    presets().loadFactoryPreset (2);
    // The menu's list was taken before a's file was deleted.
    ASSERT_TRUE (files[0].deleteFile());

    // Loading the missing file fails and leaves factory 2 as it was; the raw bar pointer converts
    // to the SafePointer the handler takes.
    PresetBar::handleMenuResult (bar.get(), files, 100);

    EXPECT_EQ (presets().getCurrentPresetName(), "Rain on Glass");
    EXPECT_EQ (presets().currentFactoryIndex, 2);

    // The ids keep naming the files the menu showed, though the folder has changed.
    PresetBar::handleMenuResult (bar.get(), files, 101);
    EXPECT_EQ (presets().getCurrentPresetName(), "b");
}

TEST_F (PresetBarTest, ResultsAfterTheBarIsGoneDoNothing)
{
    writePresets ({ "a" });
    const auto files = presets().getUserPresetFiles();
    // The SafePointer turns null when the bar is destroyed; the dialog is held here, so it
    // outlives the bar.
    const PresetBar::SafePointer<PresetBar> safeBar (bar.get());
    const auto dialog = bar->createSaveDialog();
    dialog->getTextEditor ("name")->setText ("Kept");
    bar.reset();

    // Factory, file and command results alike are dropped, and so is a confirmed save with a typed
    // name.
    for (int result : { 1, 10, 100, 1000, 1001, 1002 })
        PresetBar::handleMenuResult (safeBar, files, result);

    PresetBar::handleSaveDialogResult (safeBar, dialog.get(), 1);

    // Nothing was loaded, saved, revealed or shown.
    EXPECT_EQ (presets().getCurrentPresetName(), "Init");
    EXPECT_EQ (presets().currentFactoryIndex, -1);
    EXPECT_EQ (presets().getUserPresetFiles().size(), 1);
    EXPECT_TRUE (revealed.isEmpty());
    EXPECT_EQ (openDialog(), nullptr);
}

TEST_F (PresetBarTest, RealMenuReturnsTheHighlightedItemOrNothing)
{
    // The real menu hands back its result through an asynchronous callback, hence the message
    // pumping below.
    bar->showPresetMenu();
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);

    // Dismissing it neither loads nor refreshes.
    presets().setCurrentPresetName ("Elsewhere");
    ASSERT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Dismissal delivers its result through queued messages, which run here before the check.
    probe::runPendingMessages();
    EXPECT_EQ (bar->getDisplayedName(), "Init");

    bar->showPresetMenu();
    menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    // Headers cannot be highlighted, so two down keys reach the second factory preset, Tidal
    // Sweep, and Return chooses it.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // Waits up to a second for the callback to load and refresh.
    EXPECT_TRUE (runMessagesUntil ([this] { return bar->getDisplayedName() == "Tidal Sweep"; }));
    EXPECT_EQ (presets().currentFactoryIndex, 1);
}

TEST_F (PresetBarTest, MenuClosedWithTheEditorChangesNothing)
{
    bar->showPresetMenu();
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // An item is highlighted, then the bar is destroyed before Return chooses it, so the result
    // meets a null SafePointer.
    bar.reset();

    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    probe::runPendingMessages();

    EXPECT_EQ (presets().getCurrentPresetName(), "Init");
    EXPECT_EQ (presets().currentFactoryIndex, -1);
}

TEST_F (PresetBarTest, SaveDialogTextsAndButtons)
{
    const auto dialog = bar->createSaveDialog();

    EXPECT_EQ (dialog->getName(), "Enregistrer le preset");
    EXPECT_TRUE (dialog->getDescription().endsWith ("Nom du preset :"));
    ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
    // A password character of 0 means the text is shown as typed.
    EXPECT_EQ (dialog->getTextEditor ("name")->getPasswordCharacter(), 0);
    ASSERT_EQ (dialog->getNumButtons(), 2);

    std::vector<std::tuple<juce::String, int, int>> buttons;

    // Each TextButton child is recorded once per key it answers to, so a button bound to both keys
    // or to neither would change the list.
    for (auto* child : dialog->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            for (int key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
                if (button->isRegisteredForShortcut (juce::KeyPress (key)))
                    buttons.emplace_back (button->getButtonText(), button->getCommandID(), key);

    // Sorting gives a fixed order to compare against, whatever order the children come in.
    std::sort (buttons.begin(), buttons.end());
    EXPECT_EQ (buttons, (std::vector<std::tuple<juce::String, int, int>> {
                            { "Annuler", 0, juce::KeyPress::escapeKey },
                            { "Enregistrer", 1, juce::KeyPress::returnKey } }));
}

TEST_F (PresetBarTest, SaveDialogOffersTheNameUnlessItIsRandom)
{
    // The cases run in turn on one manager. The name is offered as it stands unless it begins with
    // Random, checked case-sensitively: Random #1 and Randomness give an empty field, while random
    // walk and Rando are kept.
    const std::pair<std::function<void()>, juce::String> cases[] {
        { [] {}, "Init" },
        { [this] { presets().loadFactoryPreset (0); }, "Still Water" },
        { [this] { presets().randomise(); }, "" },
        { [this] { presets().setCurrentPresetName ("Randomness"); }, "" },
        { [this] { presets().setCurrentPresetName ("random walk"); }, "random walk" },
        { [this] { presets().setCurrentPresetName ("Rando"); }, "Rando" },
    };

    for (const auto& [setup, expected] : cases)
    {
        setup();
        EXPECT_EQ (bar->createSaveDialog()->getTextEditorContents ("name"), expected)
            << presets().getCurrentPresetName();
    }
}

TEST_F (PresetBarTest, SaveDialogResultSavesTheTypedName)
{
    const auto dialog = bar->createSaveDialog();
    const PresetBar::SafePointer<PresetBar> safeBar (bar.get());
    const auto saved = folder.getChildFile ("My Pad.vmpreset");

    dialog->getTextEditor ("name")->setText ("  My Pad  ");
    // Result 0 cancels, so the padded name is neither saved nor taken.
    PresetBar::handleSaveDialogResult (safeBar, dialog.get(), 0);
    EXPECT_FALSE (saved.exists());
    EXPECT_EQ (presets().getCurrentPresetName(), "Init");

    // Result 1 saves under the trimmed name, makes it the current name and refreshes the bar.
    PresetBar::handleSaveDialogResult (safeBar, dialog.get(), 1);
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (presets().getCurrentPresetName(), "My Pad");
    EXPECT_EQ (bar->getDisplayedName(), "My Pad");

    // A blank name saves nothing and keeps the name, though the bar still refreshes.
    presets().setCurrentPresetName ("Elsewhere");
    dialog->getTextEditor ("name")->setText ("   ");
    PresetBar::handleSaveDialogResult (safeBar, dialog.get(), 1);
    EXPECT_EQ (presets().getUserPresetFiles().size(), 1);
    EXPECT_EQ (presets().getCurrentPresetName(), "Elsewhere");
    EXPECT_EQ (bar->getDisplayedName(), "Elsewhere");

    // A file name of all the 255 bytes a Linux file name may hold: saved, and loaded back.
    const auto longest = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 123);
    dialog->getTextEditor ("name")->setText (longest);
    PresetBar::handleSaveDialogResult (safeBar, dialog.get(), 1);
    // A save that fits opens no failure box.
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_EQ (bar->getDisplayedName(), longest);

    presets().loadFactoryPreset (0);
    // Loading the file that presetFileIn names for this name succeeds and brings the long name
    // back, away from factory 0.
    EXPECT_TRUE (presets().loadPresetFile (presetFileIn (folder, longest)));
    EXPECT_EQ (presets().getCurrentPresetName(), longest);
}

// A save that did not happen renames nothing, and the user is told in a box of JUCE's own look,
// like the save dialog's, whatever look the editor has.
TEST_F (PresetBarTest, FailedSaveTellsTheUserAndRenamesNothing)
{
    juce::LookAndFeel_V4 editorLook;
    // The message box must ignore this look, which is set on the bar.
    bar->setLookAndFeel (&editorLook);
    // Factory 2 with its index, so each failure can be checked to leave both.
    presets().loadFactoryPreset (2);
    bar->refresh();

    const auto dialog = bar->createSaveDialog();
    const PresetBar::SafePointer<PresetBar> safeBar (bar.get());
    // Names within the 128 characters whose file names go past the 255 bytes a Linux file name may
    // hold; the last save cannot be written: a file has the preset folder's name.
    const auto e = juce::String::fromUTF8 ("\xc3\xa9"), wave = juce::String::fromUTF8 ("\xf0\x9f\x8c\x8a");
    // With the 9 bytes of .vmpreset, 124 two-byte repeats come to 257 bytes and 62 four-byte
    // repeats also come to 257, both past 255. The first name must fail with a reason naming
    // Windows, and its padding is trimmed before the message is checked.
    const std::pair<juce::String, const char*> cases[] {
        { "  con.txt ", "Windows" },
        { juce::String::repeatedString (e, 124), "trop long pour un nom de fichier" },
        { juce::String::repeatedString (wave, 62), "trop long pour un nom de fichier" },
        { "Pad", "dossier des presets" },
    };

    for (const auto& [typed, reason] : cases)
    {
        // The folder is replaced by a plain file just before the last case, so the write cannot
        // happen.
        if (typed == "Pad")
        {
            folder.deleteRecursively();
            folder.replaceWithText ("not a folder");
        }

        dialog->getTextEditor ("name")->setText (typed);
        PresetBar::handleSaveDialogResult (safeBar, dialog.get(), 1);

        EXPECT_EQ (presets().getCurrentPresetName(), "Rain on Glass") << typed;
        EXPECT_EQ (presets().currentFactoryIndex, 2) << typed;
        EXPECT_EQ (bar->getDisplayedName(), "Rain on Glass") << typed;

        auto* message = openDialog();
        ASSERT_NE (message, nullptr) << typed;
        EXPECT_EQ (message->getName(), "Enregistrement impossible");
        // A long name is shown by its start.
        EXPECT_TRUE (message->getDescription().contains (typed.trim().substring (0, 40))) << message->getDescription();
        EXPECT_TRUE (message->getDescription().contains (reason)) << message->getDescription();
        EXPECT_EQ (message->getNumButtons(), 1);
        // Compared by address with the default look and feel.
        EXPECT_EQ (&message->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());

        message->exitModalState (0);
        // Closing completes through messages, so the test waits until no dialog is modal before
        // the next case.
        EXPECT_TRUE (runMessagesUntil ([] { return openDialog() == nullptr; }));
    }

    // A blank name saves nothing and is no failure to report.
    dialog->getTextEditor ("name")->setText ("   ");
    PresetBar::handleSaveDialogResult (safeBar, dialog.get(), 1);
    EXPECT_EQ (openDialog(), nullptr);

    // Gives the bar back its default look before editorLook, a local, goes out of scope; the
    // folder path now holds a plain file, so deleteFile removes it.
    bar->setLookAndFeel (nullptr);
    folder.deleteFile();
}

TEST_F (PresetBarTest, ReturnSavesAndEscapeCancelsTheOpenDialog)
{
    // Sends the key through the dialog's window peer, as a real key press would arrive, then waits
    // for the dialog to close.
    const auto press = [] (int key)
    {
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        ASSERT_NE (dialog->getPeer(), nullptr);
        dialog->getPeer()->handleKeyPress (juce::KeyPress (key));
        EXPECT_TRUE (runMessagesUntil ([] { return openDialog() == nullptr; }));
    };

    presets().loadFactoryPreset (4);
    bar->showSaveDialog();
    // Escape cancels: no file is written and factory 4 stays current.
    press (juce::KeyPress::escapeKey);
    EXPECT_TRUE (presets().getUserPresetFiles().isEmpty());
    EXPECT_EQ (presets().currentFactoryIndex, 4);

    bar->showSaveDialog();
    ASSERT_NE (openDialog(), nullptr);
    // The dialog offers Hypnotic Pulse, the name of factory preset 4.
    EXPECT_EQ (openDialog()->getTextEditorContents ("name"), "Hypnotic Pulse");
    press (juce::KeyPress::returnKey);
    EXPECT_TRUE (folder.getChildFile ("Hypnotic Pulse.vmpreset").existsAsFile());
    // After saving, the current preset is the file, so the factory index is cleared.
    EXPECT_EQ (presets().currentFactoryIndex, -1);

    // Confirmed after the editor has closed: nothing is saved.
    bar->showSaveDialog();
    ASSERT_NE (openDialog(), nullptr);
    openDialog()->getTextEditor ("name")->setText ("Too Late");
    // The dialog stays open while the bar is destroyed, so Return then reaches a null SafePointer.
    bar.reset();
    press (juce::KeyPress::returnKey);
    EXPECT_FALSE (folder.getChildFile ("Too Late.vmpreset").exists());
    EXPECT_EQ (presets().getCurrentPresetName(), "Hypnotic Pulse");
}

TEST_F (PresetBarTest, UnrolledDiceShowsFiveUprightPips)
{
    juce::Image image (juce::Image::ARGB, 400, 26, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        // Painted over an opaque dark fill, so bright pips stand out by brightness alone.
        g.fillAll (juce::Colour (0xff04121a));
        bar->paint (g);
    }

    const auto isPip = [&] (float x, float y) { return image.getPixelAt ((int) x, (int) y).getBrightness() > 0.8f; };
    // 0.26 × 18 = 4.68 pixels, each pip's offset on each axis from the dice's centre at (385, 13),
    // the middle of the dice zone from 370 to 400 across and 0 to 26 down.
    const auto spacing = 0.26f * 18.0f;

    // The centre and the four diagonal corners must be lit.
    for (auto [px, py] : { std::pair { 0, 0 }, { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } })
        EXPECT_TRUE (isPip (385.0f + spacing * (float) px, 13.0f + spacing * (float) py)) << px << ", " << py;

    // The middle-left and middle-right places must stay dark.
    for (auto px : { -1, 1 })
        EXPECT_FALSE (isPip (385.0f + spacing * (float) px, 13.0f)) << px;
}
} // namespace

namespace
{
// The bar as its paint draws it, kept shapes or not, over an uneven translucent backdrop: cut by a
// clip now and then, as a bubble rising under it repaints a corner of it.
juce::Image paintBar (PresetBar& bar, bool cached, float scale, juce::Rectangle<int> clip)
{
    // Sized by the scale, so a HiDPI paint covers more pixels for the same bar.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (400 * scale), juce::roundToInt (26 * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    // One end of the gradient is translucent, so any difference in blending shows up in the
    // pixels.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff04121a), 0.0f, 0.0f, juce::Colour (0x801a7f99),
                                             (float) image.getWidth(), (float) image.getHeight(), false));
    g.fillAll();
    // The clip is set after the scale, so it is given in the bar's own coordinates.
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (clip);
    // The only difference between the two paints being compared.
    bar.setCachedDrawing (cached);
    bar.paint (g);
    return image;
}
} // namespace

// Every state the bar shows (each zone hovered, the dice turning, another face, a long name) gives
// the plain drawing's pixels, at 1x and HiDPI, whole and through a small clip; also when the state
// changes between paints and the kept shapes must follow.
TEST_F (PresetBarTest, KeptDrawingGivesThePlainDrawingsPixels)
{
    const auto hoverAt = [this] (int zone)
    {
        // Zone 0 has no bounds, so (27, 13), in the gap after previous, stands for hovering no
        // zone.
        const auto centre = zone == 0 ? juce::Point<int> (27, 13) : bar->getZoneBounds (zone).getCentre();
        bar->mouseMove (probe::mouseAt (*bar, (float) centre.x, (float) centre.y));
    };

    // The states apply in turn, each on top of the last: the hover moves zone by zone, the roll
    // starts the flash, five refreshes decay it, and the long name comes last.
    const std::pair<const char*, std::function<void()>> states[] {
        { "still", [&] { hoverAt (0); } },
        { "previous hovered", [&] { hoverAt (1); } },
        { "name hovered", [&] { hoverAt (2); } },
        { "next hovered", [&] { hoverAt (3); } },
        { "SAVE hovered", [&] { hoverAt (4); } },
        { "dice hovered", [&] { hoverAt (5); } },
        { "dice rolled", [&] { hoverAt (0); bar->rollDice(); } },
        { "dice turning", [&] { for (int i = 0; i < 5; ++i) bar->refresh(); } },
        { "long name", [&] { presets().setCurrentPresetName ("A preset name far too long for the box it is shown in"); bar->refresh(); } },
    };

    for (const auto& [name, enter] : states)
    {
        enter();

        for (const auto scale : { 1.0f, 2.0f })
            for (const auto clip : { bar->getLocalBounds(), juce::Rectangle<int> (20, 9, 7, 6),
                                     juce::Rectangle<int> (373, 1, 9, 14) })
            {
                // The plain drawing is made first each time, so the kept drawing is checked right
                // after any state change.
                const auto expected = paintBar (*bar, false, scale, clip);
                const auto actual = paintBar (*bar, true, scale, clip);
                int differing = 0;

                // Every pixel is compared, backdrop included.
                for (int y = 0; y < expected.getHeight(); ++y)
                    for (int x = 0; x < expected.getWidth(); ++x)
                        differing += expected.getPixelAt (x, y) != actual.getPixelAt (x, y) ? 1 : 0;

                EXPECT_EQ (differing, 0) << name << ", scale " << scale << ", clip " << clip.toString();
            }
    }
}
