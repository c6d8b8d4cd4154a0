/*
 * Checks how the processor's preset manager names presets, writes single parameters and loads the
 * shared bank of ten factory presets. Loading a factory preset first returns every parameter
 * except inGain and mix to its default, then writes the preset's own values; each write is
 * recorded as a host gesture through HostRecorder. A fresh instance starts as "Init" with no
 * factory index, and indexes outside the bank are ignored.
 */
#include <gtest/gtest.h>

#include "presets/PresetTestSupport.h"

#include <climits>

namespace
{
// The id's position in parameterIDs is the index the test expects to see in recorded host
// gestures; an unknown id gives -1.
int hostIndex (VossmereAudioProcessor& processor, juce::StringRef id)
{
    return parameterIDs (processor).indexOf (id);
}

TEST (PresetManager, NewInstanceIsInitAndAnEmptyNameStaysEmpty)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;

    EXPECT_EQ (presets.getCurrentPresetName(), "Init");
    // -1 means no factory preset is loaded, and the presetName state property only appears once a
    // name is set.
    EXPECT_EQ (presets.currentFactoryIndex, -1);
    EXPECT_EQ (presets.randomCount, 0);
    EXPECT_FALSE (processor.apvts.state.hasProperty ("presetName"));

    // An empty name is stored as it is, not replaced by "Init".
    presets.setCurrentPresetName ("");
    EXPECT_EQ (presets.getCurrentPresetName(), "");
    EXPECT_EQ (processor.apvts.state.getProperty ("presetName").toString(), "");
}

TEST (PresetManager, SetParameterValueSnapsIntoRangeInOneGesture)
{
    VossmereAudioProcessor processor;
    HostRecorder host (processor);

    // Each case is id, requested value and expected stored value: depth clamps at 60 and 0,
    // syncDiv 2.6 rounds to 3, mod2Shape 9 clamps to 4, freeze 0.7 snaps to on, and rate 0.0804
    // lands on the 0.08 step.
    const std::tuple<const char*, float, float> cases[] {
        { "depth", 75.0f, 60.0f },
        { "depth", -3.0f, 0.0f },
        { "syncDiv", 2.6f, 3.0f },
        { "mod2Shape", 9.0f, 4.0f },
        { "freeze", 0.7f, 1.0f },
        { "rate", 0.0804f, 0.08f },
    };

    for (const auto& [id, value, expected] : cases)
    {
        // Cleared per case so each check sees only the gestures from that one write.
        host.events.clear();
        PresetManager::setParameterValue (parameter (processor, id), value);

        EXPECT_FLOAT_EQ (plainValue (processor, id), expected) << id << " " << value;
        EXPECT_EQ (host.events, HostRecorder::gesturesFor ({ hostIndex (processor, id) })) << id;
    }
}

TEST (FactoryBank, TenPresetsInOrderSharedByAllInstances)
{
    const auto& bank = PresetManager::getFactoryPresets();
    // The same address on both calls shows one shared bank rather than a copy per instance.
    EXPECT_EQ (&bank, &PresetManager::getFactoryPresets());

    const juce::StringArray names { "Still Water", "Tidal Sweep", "Rain on Glass", "Deep Current", "Hypnotic Pulse",
                                    "Riptide", "Surface Shimmer", "Whirlpool", "Frozen Lake", "Monsoon" };
    // Asserted so that names[i] below cannot run past the end.
    ASSERT_EQ (bank.size(), (size_t) names.size());

    VossmereAudioProcessor first, second;

    for (size_t i = 0; i < bank.size(); ++i)
    {
        EXPECT_EQ (juce::String (bank[i].name), names[(int) i]);
        first.presetManager.loadFactoryPreset ((int) i);
        second.presetManager.loadFactoryPreset ((int) i);
        // Two separate instances must end in identical states, so a load depends only on the
        // index.
        EXPECT_EQ (allValues (first), allValues (second)) << bank[i].name;
    }

    // Each entry names only real, preset-controlled parameters, with values that need no clamping.
    for (const auto& preset : bank)
    {
        for (const auto& [id, value] : preset.values)
        {
            ASSERT_NE (first.apvts.getParameter (id), nullptr) << preset.name << " " << id;
            // inGain and mix are kept across loads, so no preset may list them.
            EXPECT_NE (juce::String (id), "inGain");
            EXPECT_NE (juce::String (id), "mix");
            // Snapping leaves each stored value unchanged, so every preset value is already on its
            // parameter's range and step.
            EXPECT_FLOAT_EQ (snapped (first, id, value), value) << preset.name << " " << id;
        }
    }
}

TEST (FactoryBank, StillWaterResetsTheRestAndKeepsInputGainAndMix)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    scrambleAll (processor);
    const auto inGain = plainValue (processor, "inGain");
    const auto mix = plainValue (processor, "mix");
    // Without these checks a scramble that left either value at its default would make the keep
    // test pass trivially.
    ASSERT_NE (inGain, defaultValue (processor, "inGain"));
    ASSERT_NE (mix, defaultValue (processor, "mix"));

    HostRecorder host (processor);
    presets.loadFactoryPreset (0);

    EXPECT_EQ (presets.getCurrentPresetName(), "Still Water");
    EXPECT_EQ (presets.currentFactoryIndex, 0);
    EXPECT_EQ (plainValue (processor, "inGain"), inGain);
    EXPECT_EQ (plainValue (processor, "mix"), mix);

    // Only the first nine ids are in Still Water's own list; the rest reach these values through
    // the reset to defaults.
    const std::pair<const char*, float> expected[] {
        { "rate", 0.08f }, { "multiply", 1.0f }, { "ripple", 0.1f }, { "depth", 12.0f }, { "gravity", 0.5f },
        { "analog", 0.3f }, { "width", 0.6f }, { "resonance", 3.0f }, { "release", 250.0f },
        { "sync", 0.0f }, { "syncDiv", 5.0f }, { "freeze", 0.0f }, { "areaLow", 20.0f }, { "areaHigh", 20000.0f },
        { "outGain", 0.0f }, { "mod1Depth", 0.0f }, { "invert", 1.0f },
    };

    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (plainValue (processor, id), value) << id;

    std::vector<int> order;

    // First pass: every parameter except inGain and mix is reset in parameterIDs order, which
    // gives 30 gestures.
    for (const auto& id : parameterIDs (processor))
        if (id != "inGain" && id != "mix")
            order.push_back (hostIndex (processor, id));

    // Second pass: the preset's nine values in the preset's own order, so 30 + 9 = 39 gestures in
    // total.
    for (const auto* id : { "rate", "multiply", "ripple", "depth", "gravity", "analog", "width", "resonance", "release" })
        order.push_back (hostIndex (processor, id));

    ASSERT_EQ (order.size(), 30u + 9u);
    EXPECT_EQ (host.events, HostRecorder::gesturesFor (order));

    // No dirty flag: touching a knob afterwards keeps the preset's name and index.
    setPlainValue (processor, "depth", 20.0f);
    EXPECT_EQ (presets.getCurrentPresetName(), "Still Water");
    EXPECT_EQ (presets.currentFactoryIndex, 0);
}

TEST (FactoryBank, EveryPresetSoundsTheSameWhateverCameBefore)
{
    const auto& bank = PresetManager::getFactoryPresets();

    for (size_t i = 0; i < bank.size(); ++i)
    {
        VossmereAudioProcessor fresh, scrambled;
        scrambleAll (scrambled);
        // Frozen Lake is loaded first so the scrambled instance also carries freeze and offset
        // from an earlier preset before the target load.
        scrambled.presetManager.loadFactoryPreset (8);
        fresh.presetManager.loadFactoryPreset ((int) i);
        scrambled.presetManager.loadFactoryPreset ((int) i);

        for (const auto& id : parameterIDs (fresh))
        {
            if (id == "inGain" || id == "mix")
                continue;

            EXPECT_EQ (plainValue (scrambled, id), plainValue (fresh, id)) << bank[i].name << " " << id;
        }
    }
}

// The sync and syncDiv values set beforehand must be replaced by their defaults when Surface
// Shimmer loads, because that preset does not list them.
TEST (FactoryBank, PresetsSetTheirValuesOverTheDefaults)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;

    setPlainValue (processor, "sync", 1.0f);
    setPlainValue (processor, "syncDiv", 0.0f);
    presets.loadFactoryPreset (6);
    EXPECT_FLOAT_EQ (plainValue (processor, "areaLow"), 3000.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "areaHigh"), 20000.0f);
    EXPECT_EQ (plainValue (processor, "sync"), 0.0f);
    EXPECT_EQ (plainValue (processor, "syncDiv"), 5.0f);

    presets.loadFactoryPreset (8);
    EXPECT_EQ (plainValue (processor, "freeze"), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "offset"), 0.35f);

    // Rain on Glass must clear the freeze and offset left by Frozen Lake.
    presets.loadFactoryPreset (2);
    EXPECT_EQ (plainValue (processor, "freeze"), 0.0f);
    EXPECT_EQ (plainValue (processor, "offset"), 0.0f);

    presets.loadFactoryPreset (9);
    const std::pair<const char*, float> monsoon[] {
        { "mod1Shape", 4.0f }, { "mod2Shape", 3.0f }, { "mod3Shape", 1.0f }, { "mod3Rate", 0.8f },
        { "mod3Depth", 0.5f }, { "analog", 1.0f }, { "outGain", 7.5f }, { "release", 10.0f },
    };

    for (const auto& [id, value] : monsoon)
        EXPECT_FLOAT_EQ (plainValue (processor, id), value) << id;
}

TEST (FactoryBank, IndexesOutsideTheBankChangeNothing)
{
    VossmereAudioProcessor processor;
    auto& presets = processor.presetManager;
    presets.loadFactoryPreset (3);
    // Depth is moved after the load so that any reload, even of Deep Current, would show up as a
    // changed value.
    setPlainValue (processor, "depth", 7.0f);
    const auto before = allValues (processor);

    // The recorder starts after setup so only the out-of-range loads can add events.
    HostRecorder host (processor);

    // 10 is the first index past the ten entries; INT_MIN and INT_MAX test the extremes.
    for (int index : { -1, 10, 11, INT_MIN, INT_MAX })
    {
        presets.loadFactoryPreset (index);
        EXPECT_EQ (allValues (processor), before) << index;
        EXPECT_EQ (presets.currentFactoryIndex, 3) << index;
        EXPECT_EQ (presets.getCurrentPresetName(), "Deep Current") << index;
    }

    EXPECT_TRUE (host.events.empty());
}
} // namespace
