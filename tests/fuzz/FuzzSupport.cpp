/*
 * Holds the processors the fuzzers share and the checks they apply to them. The first call to
 * fuzzedProcessor points HOME at a fresh temporary folder that is removed at exit, starts JUCE,
 * and makes a prepared session processor plus an unprepared mirror. fuzzedProcessor must therefore
 * run before checkSaveAndRestore uses the mirror. Snapshots record each ranged parameter's raw
 * value in getParameters order along with the presetName property, and the checks compare them
 * value by value within each range's tolerance. Every failed check goes through fuzzCheck, which
 * prints its message and aborts.
 */
#include "FuzzSupport.h"

#include "engine/StateChunk.h"
#include "presets/PresetFolder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
juce::File homeFolder;
// Both live to the end of the process: libFuzzer leaves through exit().
juce::ScopedJuceInitialiser_GUI* juceInitialiser = nullptr;
VossmereAudioProcessor* sessionProcessor = nullptr;
VossmereAudioProcessor* mirrorProcessor = nullptr;

// Registered with atexit so the folder goes when libFuzzer leaves through exit().
void removeHomeFolder()
{
    homeFolder.deleteRecursively();
}

VossmereAudioProcessor& makeProcessor()
{
    homeFolder = juce::File::createTempFile ("vossmere-fuzz-home");
    homeFolder.createDirectory();
    // HOME is set before either processor is made, so the preset folder they find lies inside the
    // temporary one.
    setenv ("HOME", homeFolder.getFullPathName().toRawUTF8(), 1);
    std::atexit (removeHomeFolder);

    juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    sessionProcessor = new VossmereAudioProcessor();
    sessionProcessor->setPlayConfigDetails (2, 2, 48000.0, 256);
    sessionProcessor->prepareToPlay (48000.0, 256);
    mirrorProcessor = new VossmereAudioProcessor();
    return *sessionProcessor;
}
} // namespace

VossmereAudioProcessor& fuzzedProcessor()
{
    // A function-local static, so makeProcessor runs once, on the first call, and every call
    // returns the same session.
    static auto& made = makeProcessor();
    return made;
}

StateSnapshot takeSnapshot (VossmereAudioProcessor& processor)
{
    StateSnapshot snapshot;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            snapshot.values.push_back (processor.apvts.getRawParameterValue (ranged->getParameterID())->load());

    // hasName is kept apart because a missing presetName and an empty one both read as an empty
    // string.
    snapshot.hasName = processor.apvts.state.hasProperty ("presetName");
    snapshot.name = processor.apvts.state.getProperty ("presetName").toString();
    return snapshot;
}

void checkSaveAndRestore (VossmereAudioProcessor& processor)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    auto& mirror = *mirrorProcessor;
    // The saved bytes must pass readStateChunk before the mirror restores them and its snapshot is
    // compared with the session's.
    fuzzCheck (readStateChunk (saved.getData(), (int) saved.getSize(), mirror.apvts).has_value(),
               "a saved state is refused");

    mirror.setStateInformation (saved.getData(), (int) saved.getSize());
    checkSameSettings (mirror, takeSnapshot (processor), "a saved state does not restore to the same settings");
}

void checkPresetSaveAndLoad (VossmereAudioProcessor& processor, const juce::String& name, int factoryIndex)
{
    auto& presets = processor.presetManager;
    auto expected = takeSnapshot (processor);
    // Saving under a name sets that name, so the reloaded settings must carry it. Loading a
    // factory preset in between means the file load has to bring the settings back by itself.
    expected.hasName = true;
    expected.name = name;

    fuzzCheck (presets.saveUserPreset (name), "the settings could not be saved as a preset");
    presets.loadFactoryPreset (factoryIndex);
    fuzzCheck (presets.loadPresetFile (presetFileIn (getPresetFolder(), name)), "a saved preset does not load");
    checkSameSettings (processor, expected, "a saved preset does not load back to the same settings");
}

void checkSameSettings (VossmereAudioProcessor& processor, const StateSnapshot& expected, const char* what)
{
    checkEachParameter (processor, expected, [] (const juce::RangedAudioParameter&, float value) { return value; }, what);

    const auto actual = takeSnapshot (processor);
    fuzzCheck (actual.hasName == expected.hasName && actual.name == expected.name, what);
}

void fuzzCheck (bool condition, const char* what)
{
    if (condition)
        return;

    // Aborting lets libFuzzer record the input as a crash.
    std::fprintf (stderr, "Check failed: %s\n", what);
    std::abort();
}

float snappedValue (const juce::RangedAudioParameter& parameter, float plainValue)
{
    return parameter.convertFrom0to1 (parameter.convertTo0to1 (plainValue));
}

bool holdsValue (const juce::RangedAudioParameter& parameter, float actual, float expected)
{
    const auto& range = parameter.getNormalisableRange();
    // The tolerance is one interval step, or a hundred-thousandth of the span when that is larger:
    // a 0 to 20 range with no interval allows 0.0002, and one with interval 0.5 allows 0.5.
    const auto tolerance = juce::jmax (range.interval, 1.0e-5f * (range.end - range.start));
    return std::abs (actual - expected) <= tolerance;
}

void checkEachParameter (VossmereAudioProcessor& processor, const StateSnapshot& before,
                         const std::function<float (const juce::RangedAudioParameter&, float valueBefore)>& expectedValue,
                         const char* what)
{
    const auto after = takeSnapshot (processor);
    size_t index = 0;

    // Indexing both snapshots by the count of ranged parameters seen so far works because both
    // were taken the same way.
    for (auto* parameter : processor.getParameters())
    {
        if (const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            fuzzCheck (holdsValue (*ranged, after.values[index], expectedValue (*ranged, before.values[index])), what);
            ++index;
        }
    }
}

void checkParametersAndAudio (VossmereAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto value = processor.apvts.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        fuzzCheck (std::isfinite (value) && value >= range.start && value <= range.end,
                   "a parameter is outside its range");
    }

    // Noise seeded with 1 is the same on every call, so a non-finite block recurs with the same
    // input.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::Random noise (1);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, noise.nextFloat() * 2.0f - 1.0f);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            fuzzCheck (std::isfinite (buffer.getSample (channel, i)), "the processed audio is not finite");
}
