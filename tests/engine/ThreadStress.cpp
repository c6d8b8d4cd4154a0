#include <gtest/gtest.h>

#include "editor/EditorProbe.h"
#include "presets/PresetTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>

// A host's three threads at once: the audio thread runs processBlock without a pause, another thread
// saves and restores the state as a host's autosave or undo would, and the message thread loads
// factory, random and file presets, steps through presets with the preset bar, saves, and paints the
// editor while its timer and attachments run. Built with a thread sanitizer as well
// (scripts/test.sh), which must find no data race; afterwards everything must agree.
namespace
{
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
}

juce::MemoryBlock saveState (VossmereAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

TEST (ThreadStress, AudioHostStateAndMessageThreadsAgreeAfterwards)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    // States the host thread restores in turn with what it has just saved: a factory preset's, a
    // random one's, one that names no preset.
    std::vector<juce::MemoryBlock> chunks { saveState (processor) };
    presets.loadFactoryPreset (3);
    chunks.push_back (saveState (processor));
    presets.randomise();
    chunks.push_back (saveState (processor));

    for (auto* name : { "Stress A", "Stress B", "Stress C" })
    {
        presets.randomise();
        ASSERT_TRUE (presets.saveUserPreset (name));
    }

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, badBlocks { 0 }, stateRounds { 0 }, badChunks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random noise (7);

        while (! stop)
        {
            fillWithNoise (buffer, noise);
            processor.processBlock (buffer, midi);
            badBlocks += allFinite (buffer) ? 0 : 1;
            ++blocks;
        }
    });

    std::thread host ([&]
    {
        for (size_t i = 0; ! stop; ++i)
        {
            const auto saved = saveState (processor);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            badChunks += xml != nullptr && xml->getNumChildElements() == 32 ? 0 : 1;

            const auto& chunk = i % 2 == 0 ? saved : chunks[(i / 2) % chunks.size()];
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            ++stateRounds;
        }
    });

    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto* bar = probe::findWidget<PresetBar> (*editor, "PresetBar");
        ASSERT_NE (bar, nullptr);

        const auto files = presets.getUserPresetFiles();
        ASSERT_EQ (files.size(), 3);

        const auto end = juce::Time::getMillisecondCounter() + 1500;

        for (int round = 0; round < 40 || juce::Time::getMillisecondCounter() < end; ++round)
        {
            switch (round % 5)
            {
                case 0: presets.loadFactoryPreset (round % 10); break;
                case 1: presets.randomise(); break;
                case 2: presets.loadPresetFile (files[round % files.size()]); break;
                case 3: bar->stepPreset (round % 2 == 0 ? 1 : -1); break;
                default: presets.saveUserPreset (juce::StringArray { "Stress A", "Stress B", "Stress C" }[round % 3]); break;
            }

            probe::paint (*editor);
            probe::runPendingMessages();
        }

        stop = true;
        audio.join();
        host.join();

        probe::runPendingMessages();
        probe::paint (*editor);
    }

    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (stateRounds.load(), 0);
    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_EQ (badChunks.load(), 0);

    // Every parameter agrees with the value the audio thread reads and with the saved tree, and the
    // saved state brings back the same settings and name in a new instance.
    const auto saved = saveState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);

    for (const auto& id : parameterIDs (processor))
    {
        const auto& range = parameter (processor, id).getNormalisableRange();
        const auto value = plainValue (processor, id);
        EXPECT_TRUE (value >= range.start && value <= range.end) << id;
        EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), value) << id;

        auto* child = xml->getChildByAttribute ("id", id);
        ASSERT_NE (child, nullptr) << id;
        EXPECT_EQ ((float) child->getDoubleAttribute ("value"), value) << id;
    }

    EXPECT_EQ (xml->getStringAttribute ("presetName", "Init"), presets.getCurrentPresetName());

    VossmereAudioProcessor fresh;
    fresh.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (allValues (fresh), allValues (processor));
    EXPECT_EQ (fresh.presetManager.getCurrentPresetName(), presets.getCurrentPresetName());

    juce::AudioBuffer<float> buffer (2, 256);
    juce::Random noise (11);
    fillWithNoise (buffer, noise);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
}
} // namespace
