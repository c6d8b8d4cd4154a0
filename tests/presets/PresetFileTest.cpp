/*
 * Tests the user preset files: saving under a cleaned name, refusing names that cannot become a
 * file, loading parameters from XML with defaults for what a file leaves out, refusing unreadable
 * or oversized text without changing anything, and listing only regular files. Each test gets a
 * PresetFiles fixture whose ScopedHome supplies the home, makes a VossmereAudioProcessor and
 * drives its presetManager. The fixture's helpers write files into the preset folder and read back
 * its sorted listing. Loads are judged by the preset name, currentFactoryIndex, parameter values
 * and host events, and saves by the folder listing and the state getStateInformation writes. The
 * POSIX-only tests make FIFOs, sockets, symbolic links or file names Windows cannot hold.
 */
#include <gtest/gtest.h>

#include "engine/StateChunk.h"
#include "presets/PresetFolder.h"
#include "presets/PresetTestSupport.h"
#include "tests/support/UntrustedTreeCases.h"

#include <iostream>

#if ! JUCE_WINDOWS
 #include <sys/socket.h>
 #include <sys/stat.h>
 #include <sys/un.h>
 #include <unistd.h>
#endif

namespace
{
// Each test gets an empty home, so the preset folder holds only what the test puts there.
class PresetFiles : public testing::Test
{
protected:
    // Asked of home on every call and never created here: before a processor exists the folder is
    // absent, as ConstructionCreatesTheFolder asserts.
    juce::File folder() const { return home.presetFolder(); }

    juce::File writeFile (const juce::String& fileName, const juce::String& text) const
    {
        auto file = folder().getChildFile (fileName);
        // Making the parent first lets a name with a slash, such as "sub/inner.vmpreset" or
        // "Taken.vmpreset/inside", land in a sub-folder that getChildFile resolves.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    juce::StringArray fileNamesInFolder() const
    {
        juce::StringArray names;

        // Only the folder's direct entries are listed, folders included, so a folder standing
        // where a preset file would go also shows up.
        for (const auto& file : folder().findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());

        // A case-sensitive sort gives a fixed order to compare against literal arrays, whatever
        // order the file system returns.
        names.sort (false);
        return names;
    }

    // The state a host would save now.
    static juce::MemoryBlock savedState (VossmereAudioProcessor& processor)
    {
        // The bytes a host would store, compared whole so that a refused save that changed a value
        // or the preset name would show.
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }

    ScopedHome home;
};

TEST_F (PresetFiles, ConstructionCreatesTheFolder)
{
    // The folder must be missing here so that the next check proves the processor's construction
    // made it.
    ASSERT_FALSE (folder().exists());
    VossmereAudioProcessor processor;
    EXPECT_TRUE (folder().isDirectory());
    // The free function and the ScopedHome must name the same folder, or the other tests would
    // look in the wrong place.
    EXPECT_EQ (getPresetFolder(), folder());
}

TEST_F (PresetFiles, SavesUnderTheCleanedName)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    // A factory preset is loaded first so the save can be seen to clear the factory index to -1.
    presets.loadFactoryPreset (4);

    // Outer spaces are trimmed and ':' and '?' are dropped, so "  Dark: Pad?  " becomes "Dark Pad"
    // with its single inner space kept.
    EXPECT_TRUE (presets.saveUserPreset ("  Dark: Pad?  "));
    EXPECT_EQ (presets.getCurrentPresetName(), "Dark Pad");
    EXPECT_EQ (presets.currentFactoryIndex, -1);
    EXPECT_EQ (fileNamesInFolder(), juce::StringArray { "Dark Pad.vmpreset" });

    const auto document = juce::parseXML (folder().getChildFile ("Dark Pad.vmpreset"));
    ASSERT_NE (document, nullptr);
    // The file's presetName attribute holds the cleaned name, not the typed one.
    EXPECT_EQ (document->getStringAttribute ("presetName"), "Dark Pad");

    // Control characters are no part of a file name.
    EXPECT_TRUE (presets.saveUserPreset ("Tab\tPad\x01"));
    // The tab and the control character are removed rather than turned into spaces, giving
    // "TabPad".
    EXPECT_EQ (presets.getCurrentPresetName(), "TabPad");
    EXPECT_TRUE (folder().getChildFile ("TabPad.vmpreset").existsAsFile());

    // Long names are cut to 128 characters.
    EXPECT_TRUE (presets.saveUserPreset (juce::String::repeatedString ("x", 140)));
    // 140 x's are cut to 128, and ".vmpreset" follows the cut name.
    EXPECT_TRUE (folder().getChildFile (juce::String::repeatedString ("x", 128) + ".vmpreset").existsAsFile());
}

TEST_F (PresetFiles, NamesWithNothingUsableSaveNothing)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    presets.loadFactoryPreset (2);

    // Each of these cleans to nothing: empty, whitespace only, or only characters a file name may
    // not hold.
    for (const auto* name : { "", "   ", "\t\n", ":?*", " \"#@,;:<>*^|?\\/ " })
    {
        EXPECT_FALSE (presets.saveUserPreset (name)) << name;
        EXPECT_EQ (presets.getCurrentPresetName(), "Rain on Glass") << name;
        EXPECT_EQ (presets.currentFactoryIndex, 2) << name;
    }

    EXPECT_TRUE (fileNamesInFolder().isEmpty());
}

// A save that does not happen changes nothing: the name, the factory index and the host's saved
// state keep what they had, and no file or leftover of one is written.
TEST_F (PresetFiles, FailedSavesChangeNothing)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    presets.loadFactoryPreset (3);

    // Taken after the factory load, so each refused save below is checked against factory preset
    // 3's state.
    const auto stateBefore = savedState (processor);

    const auto expectNothingChanged = [&] (const juce::String& what)
    {
        EXPECT_EQ (presets.getCurrentPresetName(), "Deep Current") << what;
        EXPECT_EQ (presets.currentFactoryIndex, 3) << what;
        EXPECT_EQ (savedState (processor), stateBefore) << what;
    };

    // Names that Windows keeps for devices, whatever follows the first dot, or changes at their end:
    // refused on every platform alike.
    const char* const refused[] { "CON", "con", "Prn", "AUX", "nul", "NUL.txt", "Com1", "COM9", "lpt1", "LPT9.preset",
                                  "COM1.tar.gz", "AUX .txt", "LPT\xc2\xb9", "Pad.", ".", "..", "  Pad. " };

    for (const auto* name : refused)
    {
        // fromUTF8 makes a multi-byte sequence one character rather than separate Latin-1 bytes.
        EXPECT_FALSE (presets.saveUserPreset (juce::String::fromUTF8 (name))) << name;
        expectNothingChanged (name);
    }

    // None of the refused names left a file behind.
    EXPECT_TRUE (fileNamesInFolder().isEmpty());

    // A preset file that cannot be put in place: a folder that is not empty has its name. (Wine's
    // ReplaceFile replaces even that folder, so this case is left to the other platforms.)
#if ! JUCE_WINDOWS
    writeFile ("Taken.vmpreset/inside", "x");
    // writeFile put a file inside "Taken.vmpreset", so a folder that is not empty stands in the
    // preset file's place.
    EXPECT_FALSE (presets.saveUserPreset ("Taken"));
    expectNothingChanged ("a folder in the file's place");
    // Only that folder remains: the failed save leaves no temporary file beside it.
    EXPECT_EQ (fileNamesInFolder().joinIntoString (", "), "Taken.vmpreset");
#endif

    // A preset folder that cannot be made: a file has its name.
    folder().deleteRecursively();
    // With a plain file holding the preset folder's path, the save cannot make the folder.
    folder().replaceWithText ("not a folder");
    EXPECT_FALSE (presets.saveUserPreset ("Nowhere"));
    expectNothingChanged ("no preset folder");
    // Removed so that the saves below can make the folder again, which they must for their checks
    // to pass.
    folder().deleteFile();

    // Names that merely look like the device names save as any other.
    for (const auto* name : { "CONSOLE", "COM10", "LPT", "Con Brio", "Nullify", "Pad .2" })
    {
        // Only the exact device names, with at most a suffix after a dot, are refused: "COM10" and
        // "Pad .2" are ordinary names here.
        EXPECT_TRUE (presets.saveUserPreset (name)) << name;
        EXPECT_EQ (presets.getCurrentPresetName(), name);
        EXPECT_TRUE (fileNamesInFolder().contains (juce::String (name) + ".vmpreset")) << name;
    }
}

// 128 characters can make a longer file name than the platform takes: 255 bytes of UTF-8 on Linux,
// 255 UTF-16 units on Windows, the extension's nine included. Such a name is refused before
// anything is written, and nothing changes.
TEST_F (PresetFiles, FileNamesKeepWithinThePlatformsLimit)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    presets.loadFactoryPreset (3);

    const auto stateBefore = savedState (processor);
    // Builds a String of count copies of one UTF-8 character.
    const auto times = [] (const char* utf8, int count)
    { return juce::String::repeatedString (juce::String::fromUTF8 (utf8), count); };
    // These take two, three and four bytes of UTF-8; the four-byte one also takes two UTF-16
    // units.
    const auto e = "\xc3\xa9", euro = "\xe2\x82\xac", wave = "\xf0\x9f\x8c\x8a";

    struct Case
    {
        const char* what;
        juce::String typed;
        bool fitsOnLinux, fitsOnWindows;
    };

    // Each limit counts the nine units of ".vmpreset": 123 two-byte letters make 246 + 9 = 255
    // bytes and fit, 124 make 257 and do not; 61 emoji make 244 + 9 = 253 bytes, while on Windows
    // 123 emoji make 246 + 9 = 255 units and 124 make 257. The padded 62-emoji name is trimmed
    // before it is measured.
    const Case cases[] {
        { "128 letters", times ("x", 128), true, true },
        { "123 two-byte letters, 255 bytes", times (e, 123), true, true },
        { "124 two-byte letters, 257 bytes", times (e, 124), false, true },
        { "82 three-byte characters, 255 bytes", times (euro, 82), true, true },
        { "83 three-byte characters, 258 bytes", times (euro, 83), false, true },
        { "61 emoji, 253 bytes", times (wave, 61), true, true },
        { "62 emoji, 257 bytes", "  " + times (wave, 62) + "  ", false, true },
        { "123 emoji, 255 units", times (wave, 123), false, true },
        { "124 emoji, 257 units", times (wave, 124), false, false },
        { "140 emoji, cut to 128", times (wave, 140), false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The cleaned name is what both presetFileNameFits and the save measure, so trimming and
        // cutting to 128 come before the length check.
        const auto cleanName = cleanPresetName (c.typed);
       #if JUCE_WINDOWS
        const auto fits = c.fitsOnWindows;
       #else
        const auto fits = c.fitsOnLinux;
       #endif
        EXPECT_EQ (presetFileNameFits (cleanName), fits);

        if (! fits)
        {
            // A name that does not fit is refused like any other failed save: name, index and
            // state keep factory preset 3's.
            EXPECT_FALSE (presets.saveUserPreset (c.typed));
            EXPECT_EQ (presets.getCurrentPresetName(), "Deep Current");
            EXPECT_EQ (presets.currentFactoryIndex, 3);
            EXPECT_EQ (savedState (processor), stateBefore);
        }
        // Wine keeps a Windows file on a Linux file system, which counts bytes: only names that fit
        // both are written here.
        else if (c.fitsOnLinux)
        {
            ASSERT_TRUE (presets.saveUserPreset (c.typed));
            EXPECT_EQ (presets.getCurrentPresetName(), cleanName);
            EXPECT_TRUE (presetFileIn (folder(), cleanName).existsAsFile());
            // Going back to factory preset 3 restores the name and index, so stateBefore still
            // holds for the refused cases that follow.
            presets.loadFactoryPreset (3);
        }
    }

    // Four cases fit on Linux (128 letters, 123 two-byte letters, 82 three-byte characters and 61
    // emoji), and the else-if writes the same four on Windows.
    EXPECT_EQ (fileNamesInFolder().size(), 4);
}

TEST_F (PresetFiles, SavingAgainReplacesTheFile)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;

    setPlainValue (processor, "depth", 11.0f);
    ASSERT_TRUE (presets.saveUserPreset ("Pad"));
    // Saving again under the same name must replace the first file, not add a second.
    setPlainValue (processor, "depth", 22.0f);
    ASSERT_TRUE (presets.saveUserPreset ("Pad"));

    EXPECT_EQ (fileNamesInFolder(), juce::StringArray { "Pad.vmpreset" });

    // A third value is set first, so the load has to change it to the second save's 22.
    setPlainValue (processor, "depth", 33.0f);
    ASSERT_TRUE (presets.loadPresetFile (folder().getChildFile ("Pad.vmpreset")));
    EXPECT_FLOAT_EQ (plainValue (processor, "depth"), 22.0f);
}

TEST_F (PresetFiles, TypedNamesNeverLeaveTheFolder)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;

    const auto workingDirectory = home.home.getChildFile ("cwd");
    workingDirectory.createDirectory();
    const auto previousDirectory = juce::File::getCurrentWorkingDirectory();
    workingDirectory.setAsCurrentWorkingDirectory();

    // Slashes and backslashes are dropped while dots and "~" stay, so "../../Escape" becomes
    // "....Escape" and "/tmp/Escape" becomes "tmpEscape".
    const std::pair<const char*, const char*> cases[] {
        { "~", "~.vmpreset" },
        { "~Pad", "~Pad.vmpreset" },
        { "~/Pad", "~Pad.vmpreset" },
        { "..Pad", "..Pad.vmpreset" },
        { ".Pad", ".Pad.vmpreset" },
        { "../../Escape", "....Escape.vmpreset" },
        { "/tmp/Escape", "tmpEscape.vmpreset" },
        { "..\\Escape", "..Escape.vmpreset" },
    };

    for (const auto& [typed, fileName] : cases)
    {
        EXPECT_TRUE (presets.saveUserPreset (typed)) << typed;
        EXPECT_TRUE (fileNamesInFolder().contains (fileName)) << typed;
    }

    // Restored before the checks, so the rest of the process does not run in a directory the test
    // made.
    previousDirectory.setAsCurrentWorkingDirectory();

    // Eight typed names make seven files because two clean to the same name.
    EXPECT_EQ (fileNamesInFolder().size(), (int) std::size (cases) - 1); // "~Pad" and "~/Pad" are one file
    EXPECT_EQ (workingDirectory.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (home.home.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2); // Library and cwd
    // The presets base holds only the preset folder, so no save climbed out of it.
    EXPECT_EQ (home.presetsBase().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_FALSE (juce::File ("/tmp/Escape.vmpreset").exists());

    // A listed "~" file loads like any other.
    for (const auto& file : presets.getUserPresetFiles())
    {
        // A name beginning with "~" is used as it stands when loading, never read as the home.
        if (file.getFileName() == "~Pad.vmpreset")
        {
            EXPECT_TRUE (presets.loadPresetFile (file));
        }
    }

    // The loaded preset is named after its file, without the extension.
    EXPECT_EQ (presets.getCurrentPresetName(), "~Pad");
}

TEST_F (PresetFiles, FileHoldsTheWholeTreeWithDeclarationAndCrLf)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    // Every parameter is given a non-default value, so each one written to the file can be told
    // apart from its default.
    scrambleAll (processor);
    ASSERT_TRUE (presets.saveUserPreset ("Everything"));

    const auto file = folder().getChildFile ("Everything.vmpreset");
    const auto text = file.loadFileAsString();

    // The document starts with the XML declaration, a blank line and then the root, with CRLF line
    // ends.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS")) << text;
    // Once every CRLF pair is removed no lone CR or LF remains, so every line ends in CRLF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n"));
    // More than 32 line feeds means the elements sit on lines of their own rather than on one
    // line.
    EXPECT_GT (text.retainCharacters ("\n").length(), 32);

    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("PARAMETERS"));
    EXPECT_EQ (document->getStringAttribute ("presetName"), "Everything");

    juce::StringArray ids;

    for (auto* child : document->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        ids.add (id);
        // The file holds values as text, so they are compared within 1e-4 rather than exactly.
        EXPECT_NEAR (child->getDoubleAttribute ("value"), plainValue (processor, id), 1.0e-4) << id;
    }

    // Exactly 32 children and a sorted id list equal to the processor's means each parameter is
    // written once and nothing else is.
    EXPECT_EQ (document->getNumChildElements(), 32);
    ids.sort (false);
    auto expected = parameterIDs (processor);
    expected.sort (false);
    EXPECT_EQ (ids, expected);
}

// The presetName is always "Ignored" because a load names the preset after its file; the root tag
// is a parameter so cases can try other roots.
juce::String presetDocument (const juce::String& root, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " presetName=\"Ignored\">" + children + "</"
           + root + ">";
}

TEST_F (PresetFiles, LoadSetsTheThirtyFromTheFileOrTheirDefaults)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;

    struct Case
    {
        const char* what;
        const char* fileName;
        juce::String root, children;
        std::vector<std::pair<const char*, float>> expected;
    };

    // expected lists the parameters a file sets; every other parameter but inGain and mix must
    // take its default. In "first of two ids" the OTHER element's 0.75 wins over the later PARAM,
    // and "RATE" does not match "rate". In "values beyond the range" depth 900 becomes 60, syncDiv
    // 2.6 becomes 3 and width "abc" becomes 0.
    const Case cases[] {
        { "rate and inGain only", "Sparse.vmpreset", "PARAMETERS",
          R"(<PARAM id="rate" value="1.25"/><PARAM id="inGain" value="12"/><PARAM id="mix" value="0.1"/>)",
          { { "rate", 1.25f } } },
        { "lower-case root", "lower.vmpreset", "parameters", R"(<PARAM id="depth" value="41"/>)", { { "depth", 41.0f } } },
        { "id without value", "NoValue.vmpreset", "PARAMETERS", R"(<PARAM id="areaLow"/><PARAM id="depth"/>)",
          { { "areaLow", 20.0f }, { "depth", 0.0f } } },
        { "first of two ids, any element name", "Twice.vmpreset", "PARAMETERS",
          R"(<OTHER id="ripple" value="0.75"/><PARAM id="ripple" value="0.25"/><PARAM id="RATE" value="3"/>)",
          { { "ripple", 0.75f } } },
        { "values beyond the range", "Wild.vmpreset", "PARAMETERS",
          R"(<PARAM id="depth" value="900"/><PARAM id="syncDiv" value="2.6"/><PARAM id="width" value="abc"/>)",
          { { "depth", 60.0f }, { "syncDiv", 3.0f }, { "width", 0.0f } } },
        { "values that are not numbers", "NaN.vmpreset", "PARAMETERS",
          R"(<PARAM id="rate" value="nan"/><PARAM id="resonance" value="-NaN"/><PARAM id="areaHigh" value="-inf"/>)",
          { { "rate", 0.0f }, { "resonance", 0.7f }, { "areaHigh", 20.0f } } },
        { "whole name is the extension", ".vmpreset", "PARAMETERS", R"(<PARAM id="scan" value="0.5"/>)",
          { { "scan", 0.5f } } },
    };

    for (const auto& c : cases)
    {
        // Scrambling first means a parameter left at its scrambled value would fail the default
        // check.
        scrambleAll (processor);
        presets.loadFactoryPreset (1);
        // inGain and mix get known values that the first case's file tries to change; the load
        // must leave both as they are.
        setPlainValue (processor, "inGain", -7.0f);
        setPlainValue (processor, "mix", 0.4f);

        // Made after the setup, so the recorder counts only the load's events: three for each of
        // the thirty parameters the load sets.
        HostRecorder host (processor);
        const auto file = writeFile (c.fileName, presetDocument (c.root, c.children));
        ASSERT_TRUE (presets.loadPresetFile (file)) << c.what;

        // Any loaded file clears the factory index and takes its file's name.
        EXPECT_EQ (presets.currentFactoryIndex, -1) << c.what;
        EXPECT_EQ (presets.getCurrentPresetName(), file.getFileNameWithoutExtension()) << c.what;
        EXPECT_EQ (host.events.size(), 30u * 3u) << c.what;
        EXPECT_FLOAT_EQ (plainValue (processor, "inGain"), -7.0f) << c.what;
        EXPECT_FLOAT_EQ (plainValue (processor, "mix"), 0.4f) << c.what;

        for (const auto& id : parameterIDs (processor))
        {
            if (id == "inGain" || id == "mix")
                continue;

            auto expected = defaultValue (processor, id);

            for (const auto& [expectedID, value] : c.expected)
                if (id == expectedID)
                    expected = value;

            EXPECT_FLOAT_EQ (plainValue (processor, id), expected) << c.what << " " << id;
        }
    }

    // A file named only ".vmpreset" loads under that whole name rather than an empty one.
    EXPECT_EQ (presets.getCurrentPresetName(), ".vmpreset");
}

TEST_F (PresetFiles, UnreadableFilesChangeNothing)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    presets.loadFactoryPreset (5);
    // Factory preset 5 is "Riptide"; every failed load must leave its values, name and index.
    const auto before = allValues (processor);

    // Texts cut short or not UTF-8, references XML does not define, an instruction inside the root,
    // document types that declare entities or name other files.
    auto writeBytes = [this] (const char* fileName, const std::string& bytes)
    {
        const auto file = folder().getChildFile (fileName);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    };

    const auto depth3 = std::string (R"(<PARAM id="depth" value="3"/>)");
    // Outside.vmpreset names this file as its external document type, where entity v is declared;
    // the load must still fail.
    writeFile ("Entities.txt", R"(<!ENTITY v "3">)");

    // Beyond bad text, a file never written and the preset folder itself must also fail to load.
    const juce::File files[] {
        writeBytes ("Cut.vmpreset", "<?xml version=\"1.0\"?>\n<PARAMETERS>" + depth3 + "\xc3"),
        writeBytes ("Entity.vmpreset", "<A>&<E>&#x;"),
        writeFile ("Instruction.vmpreset", presetDocument ("PARAMETERS", depth3 + "<?x?>y")),
        writeFile ("Expanding.vmpreset", "<!DOCTYPE PARAMETERS [<!ENTITY a \"&b;&b;&b;\"><!ENTITY b \"3\">]>\n"
                                         "<PARAMETERS presetName=\"&a;\">" + depth3 + "</PARAMETERS>"),
        writeFile ("Outside.vmpreset", "<!DOCTYPE PARAMETERS SYSTEM \"Entities.txt\">\n"
                                       "<PARAMETERS><PARAM id=\"depth\" value=\"&v;\"/></PARAMETERS>"),
        writeFile ("Wrong.vmpreset", presetDocument ("PRESET", R"(<PARAM id="depth" value="3"/>)")),
        writeFile ("Broken.vmpreset", "<PARAMETERS><PARAM id=\"depth\" value=\"3\"/>"),
        writeFile ("Empty.vmpreset", ""),
        folder().getChildFile ("Missing.vmpreset"),
        folder(),
    };

    HostRecorder host (processor);

    for (const auto& file : files)
    {
        EXPECT_FALSE (presets.loadPresetFile (file)) << file.getFileName();
        EXPECT_EQ (allValues (processor), before) << file.getFileName();
        EXPECT_EQ (presets.getCurrentPresetName(), "Riptide");
        EXPECT_EQ (presets.currentFactoryIndex, 5);
    }

    EXPECT_TRUE (host.events.empty());
}

TEST_F (PresetFiles, LoadsOnlyTheTextsItReads)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    const auto file = folder().getChildFile ("Case.vmpreset");

    // Each check starts from factory preset 5, so an accepted file shows as the name "Case" with
    // index -1 and a refused one keeps "Riptide" with index 5.
    auto check = [&] (const std::string& text, bool accepted)
    {
        presets.loadFactoryPreset (5);
        const auto before = allValues (processor);
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        EXPECT_EQ (presets.loadPresetFile (file), accepted);
        EXPECT_EQ (presets.getCurrentPresetName(), accepted ? "Case" : "Riptide");
        EXPECT_EQ (presets.currentFactoryIndex, accepted ? -1 : 5);

        if (! accepted)
        {
            EXPECT_EQ (allValues (processor), before);
        }
    };

    // Each case runs through onSmallStack on its own thread, with its trace set inside the lambda.
    for (const auto& c : untrustedXmlCases())
    {
        onSmallStack ([&]
        {
            SCOPED_TRACE (c.what); // traces belong to the thread that sets them
            check (c.text, c.accepted);
        });
    }

    // A file far larger than the bound is refused without being read whole.
    SCOPED_TRACE ("a text several times the bound");
    // The text is four times the bound plus a small tree, so it is refused, with the values
    // unchanged.
    check (nested (4) + std::string (4 * maxXmlTextBytes, ' '), false);

    onSmallStack ([&]
    {
        SCOPED_TRACE ("a hundred thousand levels");
        // A hundred thousand nested levels are refused; run through onSmallStack like the shared
        // cases.
        check (nested (100000), false);
    });
}

// Trees aimed past the reader, as preset files and as states a preset is then saved from: each
// parameter is set from the first child naming it, and a preset saved from whatever state the
// plug-in has taken is written and loads back the same.
TEST_F (PresetFiles, LoadsOnlyTreesWhosePresetsLoadAgain)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    const auto file = folder().getChildFile ("Case.vmpreset");

    for (const auto& c : untrustedTreeCases())
    {
        SCOPED_TRACE (c.what);

        // Factory preset 5 is loaded before every case so that a refused tree can be checked
        // against its values.
        presets.loadFactoryPreset (5);
        const auto before = allValues (processor);
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));
        EXPECT_EQ (presets.loadPresetFile (file), c.accepted);

        if (! c.accepted)
        {
            EXPECT_EQ (allValues (processor), before);
            EXPECT_EQ (presets.getCurrentPresetName(), "Riptide");
        }

        // Each listed value is compared after snapping, because a parameter stores the nearest
        // value its range allows.
        for (const auto& [id, value] : c.values)
            EXPECT_FLOAT_EQ (plainValue (processor, id), snapped (processor, id, (float) value)) << id;

        // Only trees the state reader also takes go on to the save and reload round trip.
        if (! c.acceptedAsChunk)
            continue;

        const auto chunk = stateChunkHolding (c.text);
        // The plug-in is restored from a state holding the same text, then a preset saved from it
        // must load back to exactly those values.
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        const auto restored = allValues (processor);
        ASSERT_TRUE (presets.saveUserPreset ("Saved"));

        // Loading another preset between the save and the load makes the load do the work of
        // restoring.
        presets.loadFactoryPreset (5);
        EXPECT_TRUE (presets.loadPresetFile (presetFileIn (folder(), "Saved")));
        EXPECT_EQ (allValues (processor), restored);
    }
}

// The largest tree the readers take, made to be written as long as it can be: a preset saved from it
// is still read.
TEST_F (PresetFiles, ThePresetOfTheLargestStateLoads)
{
    // Every element as deep and every name as long as they may be, each attribute on an element of
    // its own line, the attribute text in quotation marks.
    const std::string name (maxXmlNameBytes, 'n');
    // The wrappers, the self-closing elements inside them and the root around them add up to the
    // depth bound.
    const auto depth = maxXmlDepth - 2;
    // Elements left for the deepest level once every parameter's elements and the wrappers are
    // counted.
    auto deepElements = maxXmlElements - elementsOfEveryParameter - depth;
    auto attributes = maxXmlAttributesInAll - attributesOfEveryParameter;
    // Values and a preset name as long as the plug-in's saves may write them.
    const std::string longValue = "0." + std::string (23, '0'), longName (1024, 'L');
    // Attribute text left once every parameter's attributes, with the longest name and value, are
    // counted.
    auto quoteBytes = maxXmlAttributeTextBytes - attributeTextOfEveryParameter (longName, longValue);

    std::string deepest;

    for (int i = 0; i < deepElements; ++i)
    {
        // Ceiling division spreads the remaining attributes over the remaining elements: 10 over 4
        // elements gives 3, 3, 2 and 2.
        const auto count = std::min (attributes, (attributes + deepElements - i - 1) / (deepElements - i));
        deepest += "<" + name;

        for (int j = 0; j < count; ++j)
        {
            // Each value takes up to 256 quote bytes until the budget runs out, after which values
            // are empty.
            const auto bytes = std::min (quoteBytes, (size_t) 256);
            // The name is cut by four bytes so the four-digit number keeps it at the name bound
            // and unique within the element; a '"' inside a value becomes &quot; when written
            // between double quotes, making the save as long as possible.
            deepest += " " + name.substr (0, maxXmlNameBytes - 4) + std::to_string (1000 + j) + "='" + std::string (bytes, '"') + "'";
            quoteBytes -= bytes;
        }

        attributes -= count;
        deepest += "/>";
    }

    const auto text = everyParameter (repeated ("<" + name + ">", (size_t) depth) + deepest + repeated ("</" + name + ">", (size_t) depth),
                                      longName, longValue);
    // These checks prove the build used up every element, attribute and byte budget exactly and
    // stayed within the text bound.
    ASSERT_LE (text.size(), maxXmlTextBytes);
    ASSERT_EQ (attributes, 0);
    ASSERT_EQ (quoteBytes, 0u);

    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    const auto chunk = stateChunkHolding (text);
    // The chunk must pass readStateChunk first, or setStateInformation would not restore this tree
    // at all.
    ASSERT_TRUE (readStateChunk (chunk.getData(), (int) chunk.getSize(), processor.apvts).has_value());
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto restored = allValues (processor);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // What the plug-in writes from that state must itself still read.
    EXPECT_TRUE (readStateChunk (state.getData(), (int) state.getSize(), processor.apvts).has_value());

    // As long a name as a file may have, in characters of four bytes.
    const auto longestName = juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8c\x8a"), 61);
    // 61 four-byte characters make 244 + 9 = 253 bytes, the longest such name that fits within
    // Linux's 255 bytes.
    ASSERT_TRUE (presets.saveUserPreset (longestName));

    const auto saved = presetFileIn (folder(), longestName);
    std::cout << "[          ] preset of " << text.size() << " bytes of text saved as " << saved.getSize() << " bytes\n";
    // The saved file, with every escape and line end, must stay within the bound the reader
    // accepts.
    EXPECT_LE (saved.getSize(), (juce::int64) maxXmlTextBytes);

    presets.loadFactoryPreset (5);
    EXPECT_TRUE (presets.loadPresetFile (saved));
    EXPECT_EQ (allValues (processor), restored);
}

// Whatever the plug-in has written loads back the same: every factory preset saved as a file, one
// named with accented and typographic characters, and the preset files among the fuzz seeds.
TEST_F (PresetFiles, EveryFileThePluginWritesLoads)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;

    auto checkRoundTrip = [&] (const juce::String& name)
    {
        SCOPED_TRACE (name);
        const auto values = allValues (processor);
        ASSERT_TRUE (presets.saveUserPreset (name));

        // After scrambling, inGain and mix are set back by hand because a load leaves those two
        // alone, so the full comparison below holds.
        scrambleAll (processor);
        setPlainValue (processor, "inGain", values[(size_t) parameter (processor, "inGain").getParameterIndex()]);
        setPlainValue (processor, "mix", values[(size_t) parameter (processor, "mix").getParameterIndex()]);
        EXPECT_TRUE (presets.loadPresetFile (presetFileIn (folder(), name)));

        const auto loaded = allValues (processor);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ (loaded[i], values[i]) << parameterIDs (processor)[(int) i];

        EXPECT_EQ (presets.getCurrentPresetName(), name);
    };

    // Every factory preset is saved under its own name and must load back to the same values and
    // name.
    for (int i = 0; i < (int) presets.getFactoryPresets().size(); ++i)
    {
        presets.loadFactoryPreset (i);
        checkRoundTrip (presets.getCurrentPresetName());
    }

    scrambleAll (processor);
    checkRoundTrip (typographicPresetName());

    // The seed folder's path comes from the build; each seed is copied into the preset folder
    // because loads are tested there.
    const auto seeds = juce::File (VOSSMERE_FUZZ_SEEDS).getChildFile ("preset");

    for (const auto* name : { "default.vmpreset", "saved.vmpreset", "named.vmpreset", "bom-utf8.vmpreset",
                              "lowercase-root.vmpreset", "missing-mix.vmpreset", "unknown-child.vmpreset",
                              "rate-and-input-only.vmpreset", "deep-16.vmpreset" })
    {
        const auto file = folder().getChildFile (name);
        ASSERT_TRUE (seeds.getChildFile (name).copyFileTo (file)) << name;
        EXPECT_TRUE (presets.loadPresetFile (file)) << name;
    }
}

TEST_F (PresetFiles, RenamedFileLoadsUnderItsNewName)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;

    setPlainValue (processor, "gravity", 0.8f);
    ASSERT_TRUE (presets.saveUserPreset ("A"));
    // The preset's name comes from its file, so after the move it is "B", not the "A" it was saved
    // as.
    ASSERT_TRUE (folder().getChildFile ("A.vmpreset").moveFileTo (folder().getChildFile ("B.vmpreset")));

    setPlainValue (processor, "gravity", 0.1f);
    ASSERT_TRUE (presets.loadPresetFile (folder().getChildFile ("B.vmpreset")));
    EXPECT_EQ (presets.getCurrentPresetName(), "B");
    EXPECT_FLOAT_EQ (plainValue (processor, "gravity"), 0.8f);
}

#if ! JUCE_WINDOWS
// Linux lets a file name hold characters that XML cannot: the preset loads, goes by its name
// without them, and the host's saved state still restores. (Windows file names cannot hold them.)
TEST_F (PresetFiles, FileNamesWithCharactersXmlCannotHoldStillRestore)
{
    const std::pair<juce::String, juce::String> cases[] {
        { "Dark\x01Pad\x1f", "DarkPad" },
        { "Tab\tLine\nEnd\r", "TabLineEnd" },
        { juce::String::fromUTF8 ("Odd\xef\xbf\xbf\xef\xbf\xbe Pad"), "Odd Pad" },
        // Only what a state cannot hold goes; characters a Windows file name refuses stay.
        { "Dark: Pad?", "Dark: Pad?" },
    };

    for (const auto& [fileName, expectedName] : cases)
    {
        VossmereAudioProcessor processor;
        auto& presets = processor.presetManager;

        scrambleAll (processor);
        const auto scrambled = allValues (processor);
        // Saved under a plain name and then renamed, because saving under the odd name would clean
        // it first.
        ASSERT_TRUE (presets.saveUserPreset ("Source"));
        const auto file = folder().getChildFile (fileName + ".vmpreset");
        ASSERT_TRUE (folder().getChildFile ("Source.vmpreset").moveFileTo (file)) << fileName;

        // Another preset is loaded first so the load must restore every scrambled value.
        presets.loadFactoryPreset (0);
        ASSERT_TRUE (presets.loadPresetFile (file)) << fileName;
        EXPECT_EQ (presets.getCurrentPresetName(), expectedName) << fileName;
        const auto loaded = allValues (processor);

        for (size_t i = 0; i < loaded.size(); ++i)
            EXPECT_FLOAT_EQ (loaded[i], scrambled[i]) << fileName << " " << i;

        EXPECT_TRUE (file.existsAsFile()) << fileName;

        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);

        VossmereAudioProcessor fresh;
        // A fresh processor restored from the state takes the same name and values, so the name
        // written into the state reads back.
        fresh.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (fresh.presetManager.getCurrentPresetName(), expectedName) << fileName;
        EXPECT_EQ (allValues (fresh), loaded) << fileName;

        file.deleteFile();
    }
}
#endif

#if ! JUCE_WINDOWS
// Only what leads to a regular file is a preset. Whatever else a folder can hold is left out of the
// list, and a load of it (a listed file may have been swapped since) changes nothing and returns at
// once: opening a FIFO waits for a writer, and a device may never end.
TEST_F (PresetFiles, ListsAndLoadsRegularFilesOnly)
{
    const auto elsewhere = home.home.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto document = presetDocument ("PARAMETERS", R"(<PARAM id="depth" value="41"/>)");
    ASSERT_TRUE (elsewhere.getChildFile ("Linked.vmpreset").replaceWithText (document));
    // This FIFO is the target of the "Fifo link" case, which must be left out like a FIFO in the
    // folder.
    ASSERT_EQ (mkfifo (elsewhere.getChildFile ("fifo").getFullPathName().toRawUTF8(), 0600), 0);

    // Returns a maker that links a file to target, for the link cases below.
    const auto linkTo = [] (const juce::String& target)
    { return [target] (const juce::File& file) { return juce::File::createSymbolicLink (file, target, false); }; };

    // A socket's path is short, so it is bound beside the home and moved in; the file stays when the
    // socket is closed.
    const auto socketFile = [this] (const juce::File& file)
    {
        // The socket is bound at a short path beside the home and then renamed into the preset
        // folder.
        const auto path = home.home.getChildFile ("socket").getFullPathName();
        sockaddr_un address {};
        address.sun_family = AF_UNIX;

        // copyToUTF8 also writes the terminator, so the path must be strictly shorter than
        // sun_path.
        if (path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
            return false;

        path.copyToUTF8 (address.sun_path, sizeof (address.sun_path));
        const auto descriptor = socket (AF_UNIX, SOCK_STREAM, 0);

        if (descriptor < 0)
            return false;

        const auto bound = bind (descriptor, (const sockaddr*) &address, sizeof (address)) == 0;
        close (descriptor);
        return bound && rename (path.toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
    };

    struct Case
    {
        const char* fileName;
        std::function<bool (const juce::File&)> make;
        bool preset;
    };

    const Case cases[] {
        { "Regular.vmpreset", [&document] (const juce::File& file) { return file.replaceWithText (document); }, true },
        { "Link.vmpreset", linkTo (elsewhere.getChildFile ("Linked.vmpreset").getFullPathName()), true },
        { "Fifo.vmpreset", [] (const juce::File& file) { return mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; }, false },
        { "Zero.vmpreset", linkTo ("/dev/zero"), false },
        { "Fifo link.vmpreset", linkTo (elsewhere.getChildFile ("fifo").getFullPathName()), false },
        { "Socket.vmpreset", socketFile, false },
        { "Dangling.vmpreset", linkTo (elsewhere.getChildFile ("missing").getFullPathName()), false },
        { "Folder.vmpreset", [] (const juce::File& file) { return file.createDirectory().wasOk(); }, false },
    };

    // The processor is made first because its construction creates the preset folder the entries
    // are made in.
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;

    for (const auto& c : cases)
        ASSERT_TRUE (c.make (folder().getChildFile (c.fileName))) << c.fileName;

    returnsAtOnce ("Listing the preset folder", [&presets]
    {
        juce::StringArray listed;

        for (const auto& file : presets.getUserPresetFiles())
            listed.add (file.getFileName());

        // Only the regular file and the link to a regular file are listed, sorted by name.
        EXPECT_EQ (listed.joinIntoString (", "), "Link.vmpreset, Regular.vmpreset");
    });

    for (const auto& c : cases)
    {
        // Every case starts from factory preset 5, so a refused load is seen by its unchanged
        // values and name.
        presets.loadFactoryPreset (5);
        const auto before = allValues (processor);
        const auto file = folder().getChildFile (c.fileName);

        returnsAtOnce (juce::String ("Loading ") + c.fileName, [&]
        { EXPECT_EQ (presets.loadPresetFile (file), c.preset) << c.fileName; });

        if (c.preset)
        {
            EXPECT_FLOAT_EQ (plainValue (processor, "depth"), 41.0f) << c.fileName;
            EXPECT_EQ (presets.getCurrentPresetName(), file.getFileNameWithoutExtension());
        }
        else
        {
            EXPECT_EQ (allValues (processor), before) << c.fileName;
            EXPECT_EQ (presets.getCurrentPresetName(), "Riptide") << c.fileName;
        }
    }
}
#endif

TEST_F (PresetFiles, ListsPresetFilesIgnoringCase)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;

    // The listing takes hidden files and any case of the extension, but not other extensions, a
    // trailing ".bak" or files in sub-folders.
    for (const auto* name : { "cherry.vmpreset", "Banana.VMPRESET", "apple.vmpreset", ".hidden.vmpreset",
                              "notes.txt", "apple.vmpreset.bak", "sub/inner.vmpreset" })
        writeFile (name, presetDocument ("PARAMETERS", {}));

    // A folder whose name ends in ".vmpreset" is not a preset and must be left out.
    folder().getChildFile ("folder.vmpreset").createDirectory();

    juce::StringArray listed;

    for (const auto& file : presets.getUserPresetFiles())
        listed.add (file.getFileName());

    // Sorted ignoring case, so "Banana.VMPRESET" falls between "apple" and "cherry".
    EXPECT_EQ (listed, (juce::StringArray { ".hidden.vmpreset", "apple.vmpreset", "Banana.VMPRESET", "cherry.vmpreset" }));

    // Nothing is cached.
    folder().getChildFile ("apple.vmpreset").deleteFile();
    // The deletion shows in the next listing because each call reads the folder afresh.
    EXPECT_EQ (presets.getUserPresetFiles().size(), 3);

    folder().deleteRecursively();
    // With the folder gone the list is empty rather than failing.
    EXPECT_TRUE (presets.getUserPresetFiles().isEmpty());
}
} // namespace
