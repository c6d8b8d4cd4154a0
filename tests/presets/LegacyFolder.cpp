#include <gtest/gtest.h>

#include "presets/PresetTestSupport.h"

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
} // namespace
