#include "presets/PresetManager.h"

#include "engine/Parameters.h"
#include "engine/StateChunk.h"
#include "presets/PresetFolder.h"
#include "presets/RegularFile.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Identifier presetNameProperty { "presetName" };

// The input gain and the mix belong to the user's setup rather than to a sound.
template <typename Function>
void forEachPresetParameter (juce::AudioProcessorValueTreeState& apvts, Function&& function)
{
    for (auto* parameter : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->paramID != "inGain" && ranged->paramID != "mix")
                function (*ranged);
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state) : apvts (state)
{
    getPresetFolder().createDirectory();
}

void PresetManager::setParameterValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    parameter.endChangeGesture();
}

juce::String PresetManager::getCurrentPresetName() const
{
    // A restored state's name stays in the tree as the host gave it, so that the next save gives it
    // back unchanged; what is shown and compared is its printable form.
    const juce::ScopedLock lock (stateLock);
    return printablePresetName (apvts.state.getProperty (presetNameProperty, "Init").toString());
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    apvts.state.setProperty (presetNameProperty, printablePresetName (name), nullptr);
}

const std::vector<FactoryPreset>& PresetManager::getFactoryPresets()
{
    return factoryPresetBank();
}

void PresetManager::loadFactoryPreset (int index)
{
    const auto& bank = getFactoryPresets();

    if ((size_t) (unsigned int) index >= bank.size())
        return;

    // Everything the preset does not name goes back to its default, so a preset sounds the same
    // whatever was set before.
    forEachPresetParameter (apvts, [] (auto& parameter) { setParameterValue (parameter, defaultPlainValue (parameter)); });

    const auto& preset = bank[(size_t) index];

    for (const auto& [parameterID, value] : preset.values)
        setPresetValue (parameterID, value);

    currentFactoryIndex = index;
    setCurrentPresetName (preset.name);
}

juce::Array<juce::File> PresetManager::getUserPresetFiles() const
{
    // JUCE matches wildcards and compares paths case-sensitively on Linux; preset files are
    // recognised and ordered ignoring case on every platform. JUCE lists as a file whatever it does
    // not take for a folder: FIFOs, devices, links to nowhere, none of them a preset that the bar
    // or the menu could load.
    auto files = getPresetFolder().findChildFiles (juce::File::findFiles, false);
    files.removeIf ([] (const juce::File& file)
                    {
                        return ! file.getFileName().matchesWildcard (juce::String ("*") + presetFileExtension, true)
                               || ! isRegularFile (file);
                    });

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
    });

    return files;
}

bool PresetManager::saveUserPreset (const juce::String& name)
{
    const auto cleanName = cleanPresetName (name);

    if (! isPortablePresetName (cleanName) || ! presetFileNameFits (cleanName))
        return false;

    const auto document = apvts.copyState().createXml();

    if (document == nullptr)
        return false;

    // The file carries the new name, but the settings take it only once the file is there: a save
    // that fails renames nothing, in the bar or in the host's saved state.
    document->setAttribute (presetNameProperty, cleanName);

    const auto folder = getPresetFolder();
    folder.createDirectory();

    if (! writePresetFile (*document, presetFileIn (folder, cleanName)))
        return false;

    setCurrentPresetName (cleanName);
    currentFactoryIndex = -1;
    return true;
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    const auto document = readPresetFile (file);

    {
        const juce::ScopedLock lock (stateLock);

        if (! holdsParameterState (document, apvts.state))
            return false;
    }

    forEachPresetParameter (apvts, [&document] (auto& parameter)
    {
        const auto child = document.getChildWithProperty ("id", parameter.paramID);
        const auto value = child.isValid() ? numberOrZero (child.getProperty ("value"))
                                           : defaultPlainValue (parameter);
        setParameterValue (parameter, value);
    });

    currentFactoryIndex = -1;
    setCurrentPresetName (presetNameOfFile (file));
    return true;
}

void PresetManager::randomise()
{
    // The draws are taken in this exact order, optional second draws only where a branch needs
    // them, so that a seeded generator always gives the same preset.
    auto draw = [this] { return random.nextFloat(); };

    setPresetValue ("sync", draw() < 0.35f ? 1.0f : 0.0f);
    setPresetValue ("syncDiv", (float) random.nextInt (juce::Range<int> (2, 8)));
    setPresetValue ("rate", 2.0f * std::pow (draw(), 2.0f) + 0.02f);
    setPresetValue ("reverse", draw() < 0.3f ? 1.0f : 0.0f);
    setPresetValue ("freeze", 0.0f);
    setPresetValue ("outGain", 0.0f);
    setPresetValue ("multiply", 5.5f * std::pow (draw(), 1.5f) + 0.5f);
    setPresetValue ("ripple", 0.9f * draw());

    {
        const auto a = draw();
        const auto b = draw();
        setPresetValue ("scan", a < 0.3f ? 0.5f * b + 0.5f : 0.4f * b);
    }

    setPresetValue ("offset", draw());

    {
        const auto a = draw();
        const auto b = draw();
        setPresetValue ("invert", a < 0.2f ? 0.6f * b - 1.0f : 0.6f * b + 0.4f);
    }

    setPresetValue ("gravity", 0.6f * draw() + 0.25f);
    setPresetValue ("depth", 30.0f * draw() + 18.0f);
    setPresetValue ("resonance", 10.0f * draw() + 2.0f);
    setPresetValue ("areaLow", draw() < 0.7f ? 20.0f : 360.0f * draw() + 40.0f);
    setPresetValue ("areaHigh", draw() < 0.7f ? 20000.0f : 14000.0f * draw() + 2000.0f);
    setPresetValue ("areaGain", 24.0f * draw() - 24.0f);
    setPresetValue ("areaSlope", 1.5f * draw());
    setPresetValue ("release", 380.0f * draw() + 20.0f);
    setPresetValue ("width", 0.5f * draw() + 0.5f);
    setPresetValue ("analog", draw() < 0.5f ? 0.6f * draw() : 0.0f);

    for (int n = 1; n <= 3; ++n)
    {
        const auto prefix = "mod" + juce::String (n);
        setPresetValue (prefix + "Shape", (float) random.nextInt (5));
        setPresetValue (prefix + "Rate", 2.0f * std::pow (draw(), 2.0f) + 0.05f);
        setPresetValue (prefix + "Depth", draw() < 0.5f ? 0.0f : 0.5f * draw() + 0.1f);
    }

    currentFactoryIndex = -1;
    ++randomCount;
    setCurrentPresetName ("Random #" + juce::String (randomCount));
}

void PresetManager::setPresetValue (juce::StringRef parameterID, float plainValue)
{
    if (auto* parameter = apvts.getParameter (parameterID))
        setParameterValue (*parameter, plainValue);
}
