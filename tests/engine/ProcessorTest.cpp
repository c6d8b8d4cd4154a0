/*
 * Checks the processor's fixed surface without running real audio: which bus layouts it takes, its
 * bus names and defaults, its constant plug-in answers, the display values it publishes before any
 * processing, and that a processed block passes MIDI events through unchanged. Each test builds
 * its own processor, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>

#include "engine/VossmereAudioProcessor.h"

namespace
{
using Set = juce::AudioChannelSet;

// Builds a layout with one bus per channel set in each brace list; an empty list gives no bus at
// all, which is how the cases express a missing bus.
juce::AudioProcessor::BusesLayout layout (std::initializer_list<Set> inputs, std::initializer_list<Set> outputs)
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.addArray (inputs);
    result.outputBuses.addArray (outputs);
    return result;
}

TEST (Processor, AcceptsStereoOrMonoInWithStereoOut)
{
    VossmereAudioProcessor processor;

    // Only one enabled stereo or mono input with one stereo output is accepted; every other row, a
    // missing or disabled bus or a 5.1 input included, must be refused, and each row reports its
    // own name on failure.
    const std::tuple<const char*, juce::AudioProcessor::BusesLayout, bool> cases[] {
        { "stereo in, stereo out", layout ({ Set::stereo() }, { Set::stereo() }), true },
        { "mono in, stereo out", layout ({ Set::mono() }, { Set::stereo() }), true },
        { "stereo in, mono out", layout ({ Set::stereo() }, { Set::mono() }), false },
        { "mono in, mono out", layout ({ Set::mono() }, { Set::mono() }), false },
        { "no input bus", layout ({}, { Set::stereo() }), false },
        { "disabled input", layout ({ Set::disabled() }, { Set::stereo() }), false },
        { "no output bus", layout ({ Set::stereo() }, {}), false },
        { "surround in", layout ({ Set::create5point1() }, { Set::stereo() }), false },
    };

    for (const auto& [name, candidate, accepted] : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (candidate), accepted) << name;
}

TEST (Processor, BusesAndFixedAnswers)
{
    VossmereAudioProcessor processor;

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());

    EXPECT_EQ (processor.getName(), "Vossmere");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Program changes and renames must be ignored: there is one program, index 0, and every index,
    // even -1 or 7, reads back the name Init.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (int index : { -1, 0, 1, 7 })
        EXPECT_EQ (processor.getProgramName (index), "Init");
}

TEST (Processor, PublishesInitialDisplayValues)
{
    VossmereAudioProcessor processor;

    // Every band level starts at 1 and both meters at 0, and the engine's rate reads 44100 before
    // prepareToPlay has supplied one.
    for (auto& level : processor.bandLevels)
        EXPECT_EQ (level.load(), 1.0f);

    const float expectedWave[] { 1.5f, 0.3f, 0.0f, 0.0f, 1.0f, 0.5f };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (processor.displayWaveParams[i].load(), expectedWave[i]);

    EXPECT_EQ (processor.displayBandCount.load(), 64);
    EXPECT_EQ (processor.displayPhase.load(), 0.0);
    EXPECT_EQ (processor.inputLevel.load(), 0.0f);
    EXPECT_EQ (processor.outputLevel.load(), 0.0f);
    EXPECT_EQ (processor.getSampleRateForEngine(), 44100.0);
}

TEST (Processor, LeavesMidiUntouched)
{
    VossmereAudioProcessor processor;
    // The 256-sample buffer below matches the prepared block size.
    processor.prepareToPlay (48000.0, 256);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 7, 90), 100);
    // The copy taken before processing is the reference; events are then compared pairwise and in
    // order by sample position and description.
    const juce::MidiBuffer original (midi);

    juce::AudioBuffer<float> audio (2, 256);
    audio.clear();
    processor.processBlock (audio, midi);

    ASSERT_EQ (midi.getNumEvents(), original.getNumEvents());
    auto expected = original.begin();
    for (const auto metadata : midi)
    {
        const auto reference = *expected++;
        EXPECT_EQ (metadata.samplePosition, reference.samplePosition);
        EXPECT_EQ (metadata.getMessage().getDescription(), reference.getMessage().getDescription());
    }
}
} // namespace
