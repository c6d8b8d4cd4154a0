#include <gtest/gtest.h>

#include "engine/VossmereAudioProcessor.h"

#include <cmath>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;

constexpr double sampleRate = 48000.0;

// A processor in the given input layout, with the output gain turned well down so that the processed
// signal and the input differ by far more than a sample-to-sample step of the tone.
struct Host
{
    explicit Host (const Set& inputLayout)
    {
        EXPECT_TRUE (processor.setBusesLayout ({ { inputLayout }, { Set::stereo() } }));
        auto* outGain = processor.apvts.getParameter ("outGain");
        outGain->setValueNotifyingHost (outGain->convertTo0to1 (-24.0f));
        processor.prepareToPlay (sampleRate, 512);
    }

    // One block as JUCE's VST3 client gives it: two channels, the input in the first ones.
    juce::AudioBuffer<float> play (int numSamples, bool bypassed)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int i = 0; i < numSamples; ++i, ++position)
        {
            const auto t = (double) position / sampleRate;
            buffer.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * t)));
            buffer.setSample (1, i, (float) (0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * 300.0 * t)));
        }

        input = buffer;

        if (processor.getTotalNumInputChannels() == 1)
            buffer.clear (1, 0, numSamples); // what a host leaves there is not the plug-in's to read

        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        return buffer;
    }

    VossmereAudioProcessor processor;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> input;
    long position = 0;
};

TEST (Bypass, OutputIsTheInputOnBothChannels)
{
    for (const auto& layout : { Set::stereo(), Set::mono() })
    {
        SCOPED_TRACE (layout.getDescription());
        Host host (layout);

        for (const auto numSamples : { 512, 64, 2048 })
        {
            const auto output = host.play (numSamples, true);
            const auto mono = layout == Set::mono();

            for (int i = 0; i < numSamples; ++i)
            {
                ASSERT_EQ (output.getSample (0, i), host.input.getSample (0, i)) << i;
                ASSERT_EQ (output.getSample (1, i), host.input.getSample (mono ? 0 : 1, i)) << i;
            }
        }
    }
}

// Switching either way crossfades: no step in the output is much larger than the tones' own steps,
// whether the switch comes at a block's start, inside a long block or in the middle of a fade.
TEST (Bypass, SwitchingDoesNotClick)
{
    struct Step
    {
        int numSamples;
        bool bypassed;
    };

    const Step steps[] { { 512, false }, { 512, false }, { 4096, false }, { 512, true }, { 2048, true },
                         { 3000, false }, { 100, true }, { 64, false }, { 4096, false }, { 512, true },
                         { 4096, true } };

    for (const auto& layout : { Set::stereo(), Set::mono() })
    {
        SCOPED_TRACE (layout.getDescription());
        Host host (layout);
        std::vector<float> played[2];

        for (const auto& step : steps)
        {
            const auto output = host.play (step.numSamples, step.bypassed);

            for (int channel = 0; channel < 2; ++channel)
                played[channel].insert (played[channel].end(), output.getReadPointer (channel),
                                        output.getReadPointer (channel) + step.numSamples);
        }

        auto largestStep = 0.0f;

        for (const auto& samples : played)
            for (size_t i = 1; i < samples.size(); ++i)
                largestStep = std::max (largestStep, std::abs (samples[i] - samples[i - 1]));

        // The 300 Hz tone at 0.5 steps by up to 0.02 a sample; a hard switch jumps by almost 0.5.
        EXPECT_LT (largestStep, 0.03f);
    }
}
} // namespace
