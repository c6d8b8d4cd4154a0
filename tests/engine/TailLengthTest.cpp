#include <gtest/gtest.h>

#include "engine/VossmereAudioProcessor.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// Plays a loud 38 Hz tone (the lowest band, where the bank rings longest) and then silence for a
// little longer than the reported tail. Returns how long after the input stopped the output was last
// within 100 dB of its level over the final block of the tone.
double secondsToFall100dB (double sampleRate, const Settings& settings)
{
    VossmereAudioProcessor processor;

    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    constexpr int blockSize = 512;
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto toneBlocks = (int) sampleRate / blockSize;
    auto levelAtStop = 0.0f;

    for (int block = 0; block < toneBlocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (double) (block * blockSize + i) / sampleRate;
            const auto x = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 38.0 * t);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        processor.processBlock (buffer, midi);
        levelAtStop = std::max (buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize));
    }

    const auto threshold = levelAtStop * 1.0e-5f;
    const auto silentBlocks = (int) ((processor.getTailLengthSeconds() + 0.25) * sampleRate) / blockSize;
    auto lastAbove = 0;

    for (int block = 0; block < silentBlocks; ++block)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
            if (std::abs (buffer.getSample (0, i)) > threshold || std::abs (buffer.getSample (1, i)) > threshold)
                lastAbove = block * blockSize + i + 1;
    }

    return lastAbove / sampleRate;
}

// Hosts stop calling a plug-in once its input is silent and its reported tail is over.
TEST (TailLength, CoversTheRingOutAtTheSettingsThatRingLongest)
{
    const std::pair<const char*, Settings> cases[] {
        { "defaults", {} },
        { "highest resonance, full drift", { { "resonance", 20.0f }, { "analog", 1.0f } } },
        // Every band but the lowest held 60 dB down outside the zone while the wave sweeps it open.
        { "lowest band alone, swept by the whole depth",
          { { "resonance", 20.0f }, { "analog", 1.0f }, { "depth", 60.0f }, { "areaLow", 20.0f }, { "areaHigh", 40.0f },
            { "areaGain", -60.0f }, { "areaSlope", 0.0f }, { "rate", 2.0f }, { "multiply", 8.0f } } },
    };

    VossmereAudioProcessor processor;
    const auto tail = processor.getTailLengthSeconds();
    EXPECT_TRUE (std::isfinite (tail));

    for (const auto sampleRate : { 22050.0, 48000.0 })
    {
        for (const auto& [name, settings] : cases)
        {
            const auto measured = secondsToFall100dB (sampleRate, settings);
            EXPECT_GT (measured, 0.1) << name << " at " << sampleRate;
            EXPECT_GE (tail, measured) << name << " at " << sampleRate;
        }
    }
}
} // namespace
