/*
 * Finds the built VST3 bundle through JUCE's VST3 hosting and checks the description it reports.
 * It then creates an instance and checks its 33 parameters, with bypass last, its stereo input and
 * output, and that audio passed through it stays finite. Each test's fixture starts JUCE for as
 * long as the test runs, and main moves HOME before any test.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "tests/support/ScopedHome.h"

// Loads the built bundle through JUCE's VST3 hosting, exactly as a host would find and open it.
namespace
{
// The bundle folder is three levels above the shared object: Vossmere.vst3/Contents/x86_64-linux/.
juce::String bundlePath()
{
    return juce::File (VOSSMERE_PLUGIN_BINARY).getParentDirectory().getParentDirectory()
                                               .getParentDirectory().getFullPathName();
}

class HostLoadTest : public testing::Test
{
protected:
    static std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundlePath());

        // No type found gives an empty pointer, which the test's ASSERT_NE turns into a failure.
        if (found.isEmpty())
            return {};

        juce::String error;
        // The first described type is used; 48000 Hz and 512 samples are only the starting rate
        // and block size, and the error text is dropped.
        return format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    }

    // A fixture member outlives the test body, so JUCE stays started until after the plug-in
    // instance created there is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F (HostLoadTest, DescribesItselfAndProcessesAudio)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundlePath());

    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "Vossmere");
    EXPECT_EQ (found[0]->manufacturerName, "Pellmarch");
    EXPECT_EQ (found[0]->version, "1.0.4");
    EXPECT_EQ (found[0]->category, "Fx|Filter");
    EXPECT_FALSE (found[0]->isInstrument);

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Vossmere");

    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 33);
    EXPECT_EQ (parameters[0]->getName (64), "Rate");
    EXPECT_EQ (parameters[31]->getName (64), "Gravity Mod Depth");
    EXPECT_EQ (parameters[32]->getName (64), "Bypass");
    // The host's bypass parameter must be the same object as the last listed one, not a separate
    // parameter.
    EXPECT_EQ (plugin->getBypassParameter(), parameters[32]);

    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.25f * std::sin (0.05f * (float) i));

    juce::MidiBuffer midi;
    // The one buffer is processed in place, so each block's output becomes the next block's input,
    // eight times over, with no MIDI.
    for (int block = 0; block < 8; ++block)
        plugin->processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));

    plugin->releaseResources();
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // The plug-in creates its preset folder under HOME; keep that away from the real one.
    const ScopedHome home;
    // The ScopedHome stays in scope across RUN_ALL_TESTS, so every test runs with HOME moved.
    return RUN_ALL_TESTS();
}
