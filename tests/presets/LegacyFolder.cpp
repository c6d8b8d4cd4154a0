#include <gtest/gtest.h>

#include "presets/PresetTestSupport.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

// The legacy folder is looked at by the first use of the preset folder in a process, so each test
// here needs a process of its own: CTest runs them one by one (see CMakeLists.txt).
namespace
{
class LegacyFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        static bool processClaimed = false;
        ASSERT_FALSE (std::exchange (processClaimed, true)) << "run each LegacyFolder test in a process of its own";
    }

    ScopedHome home;
    const juce::File legacy = home.presetsBase().getChildFile ("Kesvik/Vossmere");
    const juce::File folder = home.presetFolder();
};

TEST_F (LegacyFolder, CopiedByTheFirstInstanceOnly)
{
    legacy.getChildFile ("Banks").createDirectory();
    legacy.getChildFile ("Old Pad.vmpreset").replaceWithText ("<PARAMETERS presetName=\"Old\"/>");
    legacy.getChildFile ("Banks/Deep.vmpreset").replaceWithText ("<PARAMETERS presetName=\"Deep\"/>");

    {
        VossmereAudioProcessor first;

        for (const auto* name : { "Old Pad.vmpreset", "Banks/Deep.vmpreset" })
            EXPECT_TRUE (folder.getChildFile (name).hasIdenticalContentTo (legacy.getChildFile (name))) << name;

        EXPECT_EQ (first.presetManager.getUserPresetFiles(),
                   juce::Array<juce::File> { folder.getChildFile ("Old Pad.vmpreset") });
    }

    // A copy, not a move.
    EXPECT_TRUE (legacy.getChildFile ("Old Pad.vmpreset").existsAsFile());
    EXPECT_TRUE (legacy.getChildFile ("Banks/Deep.vmpreset").existsAsFile());

    ASSERT_TRUE (folder.deleteRecursively());
    VossmereAudioProcessor second;
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (LegacyFolder, LeftAloneWhenTheFolderExists)
{
    legacy.getChildFile ("Old Pad.vmpreset").create();
    folder.getChildFile ("Mine.vmpreset").create();

    VossmereAudioProcessor processor;

    EXPECT_EQ (processor.presetManager.getUserPresetFiles(),
               juce::Array<juce::File> { folder.getChildFile ("Mine.vmpreset") });
    EXPECT_TRUE (legacy.getChildFile ("Old Pad.vmpreset").existsAsFile());
}

#if ! JUCE_WINDOWS
// The copy takes what the legacy folder's regular files and real sub-folders hold, a link to a
// preset elsewhere giving that preset's content, and nothing else: a link to a device would never
// end, a FIFO would wait for a writer, a link to the folder would copy the folder into itself.
TEST_F (LegacyFolder, CopiesRegularContentOnly)
{
    // Names are appended rather than passed to getChildFile, which reads "~Pad" as a path of its own.
    const auto inside = [] (const juce::File& parent, const juce::String& name)
    { return juce::File (parent.getFullPathName() + "/" + name); };

    const auto elsewhere = home.home.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("Linked.vmpreset").replaceWithText ("<PARAMETERS presetName=\"Linked\"/>"));
    ASSERT_TRUE (legacy.getChildFile ("Banks").createDirectory());

    const char* const regular[] { "Old Pad.vmpreset", "Banks/Deep.vmpreset", "~Pad.vmpreset" };

    for (const auto* name : regular)
        ASSERT_TRUE (inside (legacy, name).replaceWithText (juce::String ("<PARAMETERS presetName=\"") + name + "\"/>"));

    const std::pair<const char*, juce::String> links[] {
        { "Linked.vmpreset", elsewhere.getChildFile ("Linked.vmpreset").getFullPathName() },
        { "Zero.vmpreset", "/dev/zero" },
        { "Dangling.vmpreset", elsewhere.getChildFile ("missing").getFullPathName() },
        { "Loop", legacy.getFullPathName() },
    };

    for (const auto& [name, target] : links)
        ASSERT_TRUE (juce::File::createSymbolicLink (legacy.getChildFile (name), target, false)) << name;

    ASSERT_EQ (mkfifo (legacy.getChildFile ("Fifo.vmpreset").getFullPathName().toRawUTF8(), 0600), 0);

    const auto legacyBefore = legacy.findChildFiles (juce::File::findFilesAndDirectories, false);

    returnsAtOnce ("Making the first instance", [] { VossmereAudioProcessor first; });

    juce::StringArray copied;

    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
    {
        copied.add (entry.getRelativePathFrom (folder));
        EXPECT_FALSE (entry.isSymbolicLink()) << entry.getFullPathName();
    }

    copied.sort (false);
    EXPECT_EQ (copied.joinIntoString (", "), "Banks, Banks/Deep.vmpreset, Linked.vmpreset, Old Pad.vmpreset, ~Pad.vmpreset");

    for (const auto* name : regular)
        EXPECT_TRUE (inside (folder, name).hasIdenticalContentTo (inside (legacy, name))) << name;

    EXPECT_TRUE (folder.getChildFile ("Linked.vmpreset").hasIdenticalContentTo (elsewhere.getChildFile ("Linked.vmpreset")));

    // A copy, not a move.
    EXPECT_EQ (legacy.findChildFiles (juce::File::findFilesAndDirectories, false), legacyBefore);
    EXPECT_TRUE (legacy.getChildFile ("Banks/Deep.vmpreset").existsAsFile());
}
#endif
} // namespace
