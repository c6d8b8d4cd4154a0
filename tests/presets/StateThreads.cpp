#include <gtest/gtest.h>

#include "presets/PresetTestSupport.h"

#include <atomic>
#include <thread>

// The host may save and restore the state on a thread of its own while the editor shows and sets the
// preset name on the message thread. Built with a thread sanitizer as well (scripts/test.sh).
namespace
{
TEST (StateThreads, HostStateCallsAndThePresetNameDoNotRace)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;

    presets.setCurrentPresetName ("Restored");
    juce::MemoryBlock restoredChunk;
    processor.getStateInformation (restoredChunk);

    auto isExpectedName = [] (const juce::String& name)
    {
        return name == "Init" || name == "Restored" || name.startsWith ("Typed ");
    };

    std::atomic<bool> hostDone { false };
    std::atomic<int> badChunks { 0 };

    std::thread host ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);

            const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());

            if (xml == nullptr || xml->getNumChildElements() != 32 || ! isExpectedName (xml->getStringAttribute ("presetName")))
                ++badChunks;

            processor.setStateInformation (restoredChunk.getData(), (int) restoredChunk.getSize());
        }

        hostDone = true;
    });

    int round = 0;

    while (! hostDone)
    {
        presets.setCurrentPresetName ("Typed " + juce::String (round++ % 5));
        const auto name = presets.getCurrentPresetName();
        EXPECT_TRUE (isExpectedName (name)) << name;
    }

    host.join();

    EXPECT_EQ (badChunks.load(), 0);
    EXPECT_GT (round, 0);
    EXPECT_TRUE (isExpectedName (presets.getCurrentPresetName()));
}
} // namespace
