/*
 * Checks that randomise() sets each parameter to exactly the value a replay of the same seeded
 * juce::Random gives, and leaves its generator exactly as far along as that replay. Draws mirrors
 * the manager's generator and counts draws. expectedPreset replays the draws in the order the
 * preset takes them. The other tests check that presets are numbered "Random #n", that loading a
 * factory preset does not touch the generator or the count, and that values stay inside their
 * ranges and branches come up at their expected rates.
 */
#include <gtest/gtest.h>

#include "presets/PresetTestSupport.h"

#include <cmath>

namespace
{
// Counts the draws taken from a generator, in the two forms random presets use.
struct Draws
{
    // Seeded like presets.random, so both yield the same sequence draw for draw.
    explicit Draws (juce::int64 seed) : random (seed) {}

    float f() { ++count; return random.nextFloat(); }
    int n (int bound) { ++count; return random.nextInt (bound); }

    juce::Random random;
    // Draws taken so far; the first test compares its difference across one preset.
    int count = 0;
};

// The preset a generator in a given state must give, worked out draw by draw.
std::vector<std::pair<juce::String, float>> expectedPreset (Draws& d)
{
    std::vector<std::pair<juce::String, float>> v;
    auto add = [&v] (const char* id, float value) { v.emplace_back (id, value); };

    // Each parameter takes the next draws in line order, so reordering any line shifts every later
    // value.
    add ("sync", d.f() < 0.35f ? 1.0f : 0.0f);
    // nextInt (6) gives 0..5, so syncDiv runs 2..7, the bound checked in
    // StayInsideTheirBoundsAndOdds.
    add ("syncDiv", (float) (2 + d.n (6)));
    add ("rate", 2.0f * std::pow (d.f(), 2.0f) + 0.02f);
    add ("reverse", d.f() < 0.3f ? 1.0f : 0.0f);
    add ("freeze", 0.0f);
    add ("outGain", 0.0f);
    add ("multiply", 5.5f * std::pow (d.f(), 1.5f) + 0.5f);
    add ("ripple", 0.9f * d.f());
    const auto scanA = d.f(), scanB = d.f();
    // Branch A gives 0.5..1.0 and the other 0..0.4, leaving the gap [0.4, 0.5) that the bounds
    // test checks.
    add ("scan", scanA < 0.3f ? 0.5f * scanB + 0.5f : 0.4f * scanB);
    add ("offset", d.f());
    const auto invertA = d.f(), invertB = d.f();
    // With invertB = 0.5, branch A gives -0.7 and the other 0.7; the two ranges are -1..-0.4 and
    // 0.4..1.
    add ("invert", invertA < 0.2f ? 0.6f * invertB - 1.0f : 0.6f * invertB + 0.4f);
    add ("gravity", 0.6f * d.f() + 0.25f);
    add ("depth", 30.0f * d.f() + 18.0f);
    add ("resonance", 10.0f * d.f() + 2.0f);
    const auto lowA = d.f();
    // A second draw is taken only when lowA >= 0.7, so the number of draws per preset varies.
    add ("areaLow", lowA < 0.7f ? 20.0f : 360.0f * d.f() + 40.0f);
    const auto highA = d.f();
    add ("areaHigh", highA < 0.7f ? 20000.0f : 14000.0f * d.f() + 2000.0f);
    add ("areaGain", 24.0f * d.f() - 24.0f);
    add ("areaSlope", 1.5f * d.f());
    add ("release", 380.0f * d.f() + 20.0f);
    add ("width", 0.5f * d.f() + 0.5f);
    const auto analogA = d.f();
    add ("analog", analogA < 0.5f ? 0.6f * d.f() : 0.0f);

    // Each modulator draws shape, rate and depth in that order, after all the global parameters.
    for (const auto* m : { "mod1", "mod2", "mod3" })
    {
        const juce::String prefix (m);
        v.emplace_back (prefix + "Shape", (float) d.n (5));
        v.emplace_back (prefix + "Rate", 2.0f * std::pow (d.f(), 2.0f) + 0.05f);
        const auto depthA = d.f();
        v.emplace_back (prefix + "Depth", depthA < 0.5f ? 0.0f : 0.5f * d.f() + 0.1f);
    }

    return v;
}

TEST (RandomPresets, FollowTheDrawsExactlyAndAdvanceTheGeneratorByThem)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    HostRecorder host (processor);

    for (juce::int64 seed : { 1, 7, 42, 1234567, 987654321 })
    {
        presets.random.setSeed (seed);
        Draws draws (seed);
        std::vector<int> drawCounts;

        for (int call = 0; call < 4; ++call)
        {
            host.events.clear();
            const auto start = draws.count;
            // Worked out before randomise() runs, while draws and presets.random are still in the
            // same state.
            const auto expected = expectedPreset (draws);
            presets.randomise();
            drawCounts.push_back (draws.count - start);

            // 21 global entries plus three per modulator.
            ASSERT_EQ (expected.size(), 30u);
            // Each of the 30 parameters reaches the host as one begin, value, end gesture.
            EXPECT_EQ (host.events.size(), 30u * 3u);

            for (const auto& [id, value] : expected)
                EXPECT_FLOAT_EQ (plainValue (processor, id), snapped (processor, id, value))
                    << "seed " << seed << " call " << call << " " << id;

            // Compares copies of both generators, so the check itself advances neither one.
            EXPECT_EQ (juce::Random (presets.random).nextInt(), juce::Random (draws.random).nextInt())
                << "seed " << seed << " call " << call;
        }

        for (auto count : drawCounts)
        {
            // 30 draws are always taken; the four conditional branches can add up to six more.
            EXPECT_GE (count, 30);
            EXPECT_LE (count, 36);
        }
    }
}

TEST (RandomPresets, NumberedNamesAndAnUntouchedGeneratorAcrossOtherPresets)
{
    VossmereAudioProcessor withFactory, without;
    withFactory.presetManager.random.setSeed (99);
    without.presetManager.random.setSeed (99);

    withFactory.presetManager.randomise();
    EXPECT_EQ (withFactory.presetManager.getCurrentPresetName(), "Random #1");

    // The second instance never loads a factory preset; matching values below show this load
    // neither drew from the generator nor reset randomCount.
    withFactory.presetManager.loadFactoryPreset (3);
    EXPECT_EQ (withFactory.presetManager.randomCount, 1);
    withFactory.presetManager.randomise();
    EXPECT_EQ (withFactory.presetManager.getCurrentPresetName(), "Random #2");
    EXPECT_EQ (withFactory.presetManager.currentFactoryIndex, -1);

    without.presetManager.randomise();
    without.presetManager.randomise();

    for (const auto& id : parameterIDs (without))
    {
        // Randomise keeps inGain and mix as they were, so here they still hold whatever the
        // factory preset set.
        if (id != "inGain" && id != "mix")
        {
            EXPECT_EQ (plainValue (withFactory, id), plainValue (without, id)) << id;
        }
    }
}

TEST (RandomPresets, StayInsideTheirBoundsAndOdds)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    presets.random.setSeed (20240611);
    // These values are away from the defaults. inGain and mix must survive randomise, while freeze
    // and outGain must come back as 0.
    setPlainValue (processor, "inGain", 6.5f);
    setPlainValue (processor, "mix", 0.35f);
    setPlainValue (processor, "freeze", 1.0f);
    setPlainValue (processor, "outGain", -9.0f);

    auto value = [&processor] (const char* id) { return plainValue (processor, id); };
    int syncOn = 0, zoneLowOpen = 0, analogOn = 0, modOn = 0;
    constexpr int calls = 1000;

    for (int call = 0; call < calls; ++call)
    {
        // Cycles through factory presets 0..9, so randomise starts from a different state on each
        // call.
        presets.loadFactoryPreset (call % 10);
        presets.randomise();
        SCOPED_TRACE (call);

        ASSERT_FLOAT_EQ (value ("inGain"), 6.5f);
        ASSERT_FLOAT_EQ (value ("mix"), 0.35f);
        ASSERT_EQ (value ("freeze"), 0.0f);
        ASSERT_EQ (value ("outGain"), 0.0f);
        ASSERT_EQ (presets.currentFactoryIndex, -1);

        const auto syncDiv = value ("syncDiv");
        ASSERT_TRUE (syncDiv >= 2.0f && syncDiv <= 7.0f) << syncDiv;

        const auto scan = value ("scan");
        ASSERT_TRUE (scan < 0.4f || scan >= 0.5f) << scan;

        const auto invert = value ("invert");
        ASSERT_TRUE (invert <= -0.4f || invert >= 0.4f) << invert;

        const auto areaLow = value ("areaLow");
        ASSERT_TRUE (areaLow == 20.0f || (areaLow >= 40.0f && areaLow <= 400.0f)) << areaLow;

        const auto areaHigh = value ("areaHigh");
        // 14000 * f + 2000 with f < 1 stays below 16000.
        ASSERT_TRUE (areaHigh == 20000.0f || (areaHigh >= 2000.0f && areaHigh < 16000.0f)) << areaHigh;

        for (const auto* id : { "mod1Depth", "mod2Depth", "mod3Depth" })
        {
            const auto depth = value (id);
            // 0.5 * f + 0.1 lies in [0.1, 0.6).
            ASSERT_TRUE (depth == 0.0f || (depth >= 0.1f && depth < 0.6f)) << id << " " << depth;
            modOn += depth > 0.0f ? 1 : 0;
        }

        ASSERT_LT (value ("analog"), 0.6f);
        // 2 * f * f + 0.02 stays below 2.02 for f < 1.
        ASSERT_LT (value ("rate"), 2.02f);
        ASSERT_LT (value ("release"), 400.0f);

        syncOn += value ("sync") > 0.5f ? 1 : 0;
        zoneLowOpen += areaLow == 20.0f ? 1 : 0;
        analogOn += value ("analog") > 0.0f ? 1 : 0;
    }

    EXPECT_EQ (presets.randomCount, calls);
    EXPECT_EQ (presets.getCurrentPresetName(), "Random #" + juce::String (calls));

    // Loose bounds on the odds: a wrong threshold or a swapped branch moves them far outside.
    EXPECT_NEAR (syncOn / (double) calls, 0.35, 0.06);
    EXPECT_NEAR (zoneLowOpen / (double) calls, 0.7, 0.06);
    EXPECT_NEAR (analogOn / (double) calls, 0.5, 0.06);
    // Each call adds three modulators, hence the divisor 3 * calls.
    EXPECT_NEAR (modOn / (3.0 * calls), 0.5, 0.06);
}
} // namespace
