#include <benchmark/benchmark.h>

#include "engine/StateChunk.h"
#include "engine/VossmereAudioProcessor.h"
#include "engine/XmlText.h"
#include "presets/PresetFolder.h"
#include "tests/support/UntrustedXmlCases.h"

namespace
{
// What a user preset file holds: the whole state of a new instance, as the preset manager writes it.
std::string presetText()
{
    VossmereAudioProcessor processor;
    const auto xml = processor.apvts.copyState().createXml();
    xml->setAttribute ("presetName", "Bench");
    return xml->toString().toStdString();
}

// A preset text made as long as `bytes` with more parameter elements, as a file written by a later
// version with more parameters would be: a normal file, only larger.
std::string presetTextOfSize (size_t bytes)
{
    auto text = presetText();
    const auto close = text.rfind ("</PARAMETERS>");
    std::string extra;

    for (int i = 0; extra.size() + text.size() < bytes; ++i)
        extra += "\r\n  <PARAM id=\"later" + std::to_string (i) + "\" value=\"0.5\"/>";

    return text.insert (close, extra);
}

// The three texts: a preset file as the plug-in writes it, a hundred thousand levels deep, and a
// normal preset file as long as the deep one.
enum class Kind { preset, deep, flatOfDeepSize };

const std::string& textOf (Kind kind)
{
    static const std::string preset = presetText();
    static const std::string deep = nested (100000);
    static const std::string flat = presetTextOfSize (deep.size());

    return kind == Kind::preset ? preset : kind == Kind::deep ? deep : flat;
}

void setLabel (benchmark::State& state, Kind kind, bool read)
{
    const auto& text = textOf (kind);
    state.SetLabel (juce::String ((int) text.size()).toStdString() + " bytes, " + (read ? "read" : "refused"));
    state.SetBytesProcessed (state.iterations() * (int64_t) text.size());
}

// The reader on its own.
void parseText (benchmark::State& state)
{
    const auto kind = (Kind) state.range (0);
    const auto& text = textOf (kind);
    bool read = false;

    for (auto _ : state)
    {
        auto xml = parseXmlText (text.data(), text.size());
        read = xml != nullptr;
        benchmark::DoNotOptimize (xml);
    }

    setLabel (state, kind, read);
}

// A preset file loaded through the preset manager: the file read, the text parsed, the 30
// parameters set.
void loadPresetFile (benchmark::State& state)
{
    const auto kind = (Kind) state.range (0);
    const auto& text = textOf (kind);

    VossmereAudioProcessor processor;
    const auto file = getPresetFolder().getChildFile ("Bench.vmpreset");
    file.replaceWithData (text.data(), text.size());
    bool read = false;

    for (auto _ : state)
        read = processor.presetManager.loadPresetFile (file);

    setLabel (state, kind, read);
}

// The same texts as a host's state chunk, restored.
void restoreState (benchmark::State& state)
{
    const auto kind = (Kind) state.range (0);
    const auto chunk = stateChunkHolding (textOf (kind));

    VossmereAudioProcessor processor;
    const auto read = readStateChunk (chunk.getData(), (int) chunk.getSize(), processor.apvts).has_value();

    for (auto _ : state)
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    setLabel (state, kind, read);
}

BENCHMARK (parseText)->ArgName ("text")->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
BENCHMARK (loadPresetFile)->ArgName ("text")->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
BENCHMARK (restoreState)->ArgName ("text")->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
} // namespace
