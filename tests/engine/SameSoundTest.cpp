/*
 * Holds the processor's output to a frozen reference engine: both get identical copies of one test
 * signal, block by block, under every factory preset and several hand-set parameter mixes, at
 * three sample rates and with the host stopped or playing. setUp changes only the processor, and
 * the reference is constructed on that processor's apvts. A comparison passes only when the
 * reference output is audible, the two outputs agree to within a millionth of its peak, and the
 * opening silence comes out as exact zeros.
 */
#include <gtest/gtest.h>

#include "engine/VossmereAudioProcessor.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/ReferenceEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
void set (VossmereAudioProcessor& processor, const juce::String& id, float value)
{
    // Values are given in plain parameter units and normalised here; the id must name an existing
    // parameter, as the pointer is used unchecked.
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Silence, then noise, then a sine with an impulse on it: a quiet start must stay exactly quiet, and
// the rest drives every band.
juce::AudioBuffer<float> testSignal (double sampleRate)
{
    // Samples 0 to 2999 are silent, 3000 to 9999 carry uniform noise in [-0.5, 0.5), and the rest
    // a sine; the silence length must match the 3000 checked in compareWithBefore.
    constexpr int silence = 3000, length = 16000;
    juce::AudioBuffer<float> signal (2, length);
    signal.clear();
    // A fixed seed gives the same noise on every run.
    juce::Random random (7);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = silence; i < length; ++i)
            signal.setSample (channel, i, i < 10000 ? random.nextFloat() - 0.5f
                                                    : 0.3f * (float) std::sin (2200.0 * i / sampleRate + channel));

    // The impulse lands on the left channel only, replacing the sine sample there.
    signal.setSample (0, 12000, 1.0f);
    return signal;
}

struct Difference
{
    // largest is the biggest absolute sample difference and peak the biggest absolute reference
    // sample, both over all channels and blocks.
    float largest = 0.0f;
    float peak = 0.0f;
    bool quietStartIsSilent = true;
};

// Runs the engine and the frozen copy of its earlier audio path side by side over the same blocks,
// of uneven lengths, and compares what comes out.
Difference compareWithBefore (const std::function<void (VossmereAudioProcessor&)>& setUp,
                              double sampleRate = 48000.0, bool hostPlaying = false)
{
    VossmereAudioProcessor processor;
    ReferenceEngine before (processor.apvts);
    setUp (processor);

    // Two play heads, started and advanced in step, give each engine the same transport without
    // sharing one object.
    FakePlayHead host, hostBefore;
    if (hostPlaying)
    {
        host.play (97.0, 3.5);
        hostBefore.play (97.0, 3.5);
    }

    processor.setPlayHead (&host);
    processor.prepareToPlay (sampleRate, 512);
    before.prepareToPlay (sampleRate);

    const auto signal = testSignal (sampleRate);
    // The sizes cycle, 3276 samples per round, and include a 1-sample block and a 2048-sample
    // block larger than the 512 prepared, so block boundaries fall in many places.
    const int blockSizes[] { 512, 1, 33, 100, 7, 2048, 64, 31, 480 };
    juce::MidiBuffer midi;
    Difference result;

    for (int start = 0, b = 0; start < signal.getNumSamples(); ++b)
    {
        // The index wraps with the block count, so b = 9 gives 512 again; the last block is cut to
        // the samples that remain.
        const auto n = std::min (blockSizes[(size_t) b % std::size (blockSizes)], signal.getNumSamples() - start);
        juce::AudioBuffer<float> now (2, n), then (2, n);

        for (int channel = 0; channel < 2; ++channel)
        {
            now.copyFrom (channel, 0, signal, channel, start, n);
            then.copyFrom (channel, 0, signal, channel, start, n);
        }

        processor.processBlock (now, midi);
        before.processBlock (then, &hostBefore);
        // Both play heads move on by the block just processed, keeping them level.
        host.advance (n, sampleRate);
        hostBefore.advance (n, sampleRate);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < n; ++i)
            {
                const auto expected = then.getSample (channel, i);
                result.largest = std::max (result.largest, std::abs (now.getSample (channel, i) - expected));
                result.peak = std::max (result.peak, std::abs (expected));

                // Any nonzero output in the first 3000 samples, however small, breaks the silent
                // start.
                if (start + i < 3000 && now.getSample (channel, i) != 0.0f)
                    result.quietStartIsSilent = false;
            }

        start += n;
    }

    return result;
}

void expectSameSound (const Difference& difference, const juce::String& what)
{
    // The peak floor stops two silent outputs from passing; the tolerance scales with the peak, so
    // a peak of 0.5 allows differences only below 5e-7.
    EXPECT_GT (difference.peak, 0.01f) << what;
    EXPECT_LT (difference.largest, 1.0e-6f * difference.peak) << what << ": " << difference.largest;
    EXPECT_TRUE (difference.quietStartIsSilent) << what;
}
} // namespace

TEST (SameSound, EveryFactoryPresetSoundsAsBefore)
{
    const auto& presets = PresetManager::getFactoryPresets();

    // Every preset runs with the host both stopped and playing, and a failure names the preset.
    for (int index = 0; index < (int) presets.size(); ++index)
        for (auto playing : { false, true })
            expectSameSound (compareWithBefore ([index] (auto& p) { p.presetManager.loadFactoryPreset (index); },
                                                48000.0, playing),
                             juce::String (presets[(size_t) index].name) + (playing ? " (host playing)" : ""));
}

TEST (SameSound, EveryMovingPartAndEdgeSoundsAsBefore)
{
    const std::vector<std::pair<const char*, std::function<void (VossmereAudioProcessor&)>>> cases {
        { "defaults", [] (auto&) {} },
        { "everything moving",
          [] (auto& p)
          {
              // Every listed parameter and all three modulators are set at once, so all the moving
              // paths are compared together.
              for (auto [id, value] : { std::pair { "analog", 1.0f }, { "rate", 3.0f }, { "ripple", 0.8f },
                                        { "scan", 0.3f }, { "areaLow", 300.0f }, { "areaHigh", 3000.0f },
                                        { "areaGain", -20.0f }, { "areaSlope", 1.5f }, { "gravity", 0.8f },
                                        { "width", 0.4f }, { "resonance", 12.0f }, { "reverse", 1.0f },
                                        { "release", 5.0f }, { "mix", 0.7f }, { "inGain", 4.0f } })
                  set (p, id, value);

              for (int m = 1; m <= 3; ++m)
              {
                  const auto prefix = "mod" + juce::String (m);
                  // Modulator m gets shape m + 1, so the three use shapes 2, 3 and 4.
                  set (p, prefix + "Shape", (float) (m + 1));
                  set (p, prefix + "Rate", 7.0f);
                  set (p, prefix + "Depth", 1.0f);
              }
          } },
        { "hard zone edge, standing wave", [] (auto& p)
          {
              // areaLow above areaHigh with zero slope gives an inverted, hard-edged zone.
              set (p, "areaLow", 2000.0f);
              set (p, "areaHigh", 200.0f);
              set (p, "areaSlope", 0.0f);
              set (p, "scan", 1.0f);
              set (p, "ripple", 0.0f);
              set (p, "multiply", 8.0f);
          } },
        { "synced, frozen, width 0", [] (auto& p)
          {
              set (p, "sync", 1.0f);
              set (p, "freeze", 1.0f);
              set (p, "width", 0.0f);
              set (p, "gravity", 0.1f);
              set (p, "depth", 60.0f);
          } },
    };

    // Each case runs at 44.1 kHz and 96 kHz with the host playing, beside the 48 kHz used for
    // presets.
    for (const auto& [name, setUp] : cases)
        for (auto rate : { 44100.0, 96000.0 })
            expectSameSound (compareWithBefore (setUp, rate, true), juce::String (name) + " at " + juce::String (rate));
}
