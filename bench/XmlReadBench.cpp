#include <benchmark/benchmark.h>

#include "engine/StateChunk.h"
#include "engine/VossmereAudioProcessor.h"
#include "engine/XmlText.h"
#include "presets/PresetFolder.h"
#include "tests/support/UntrustedTreeCases.h"

#include <vector>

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

// A preset text made as long as `bytes` by a comment after its root: a file the readers take, whose
// bytes the parser reads through like any others.
std::string presetTextOfSize (size_t bytes)
{
    const auto text = presetText() + "<!--";
    return text + std::string (bytes - juce::jmin (bytes, text.size() + 3), 'c') + "-->";
}

struct Text
{
    std::string label, text;
};

// The benchmarks are registered before the texts are made: one for each of these.
constexpr size_t numAttacks = 8;

// Texts from outside, each followed by a normal preset file of its own size (at least a whole
// preset), after a normal preset. Made on first use, inside the benchmark program's home.
const std::vector<Text>& texts()
{
    static const auto all = []
    {
        const auto manyNames = [] (size_t bytes)
        {
            std::string text = "<PARAMETERS>";

            for (int i = 0; text.size() < bytes - 20; ++i)
                text += "<" + juce::String::toHexString (i).toStdString() + "/>";

            return text + "</PARAMETERS>";
        };

        const std::vector<Text> attacks {
            { "base64: of -1 bytes", "<PARAMETERS base64:=\"-1.\"/>" },
            { "base64: of 2^31-1 bytes", "<PARAMETERS base64:=\"2147483647.\"/>" },
            { "base64:value beside value", "<PARAMETERS><PARAM id=\"multiply\" base64:value=\".\" value=\"3\"/></PARAMETERS>" },
            { "distinct names in 1 MiB", manyNames (maxXmlTextBytes) },
            { "name of quotes, value of 40,000 digits",
              "<PARAMETERS presetName='" + std::string (168000, '"') + "'><PARAM id=\"rate\" value=\"0.5" + std::string (40000, '0')
                  + "\"/></PARAMETERS>" },
            { "name of 100,000 bytes, 239 attributes",
              "<PARAMETERS><" + std::string (100000, 'n') + attributeList (0, 239) + "/></PARAMETERS>" },
            { "131,072 empty children", "<PARAMETERS>" + repeated ("<a/>", 131072) + "</PARAMETERS>" },
            { "100,000 levels", nested (100000) },
        };

        jassert (attacks.size() == numAttacks);
        std::vector<Text> result { { "normal preset", presetText() } };

        for (const auto& attack : attacks)
        {
            result.push_back (attack);
            result.push_back ({ "normal preset of its size", presetTextOfSize (attack.text.size()) });
        }

        return result;
    }();

    return all;
}

void setLabel (benchmark::State& state, const Text& text, bool read)
{
    state.SetLabel (text.label + ", " + std::to_string (text.text.size()) + " bytes, " + (read ? "read" : "refused"));
    state.SetBytesProcessed (state.iterations() * (int64_t) text.text.size());
}

// The reader on its own.
void parseText (benchmark::State& state, size_t index)
{
    const auto& text = texts().at (index);
    bool read = false;

    for (auto _ : state)
    {
        auto tree = parseXmlTree (text.text.data(), text.text.size());
        read = tree.isValid();
        benchmark::DoNotOptimize (tree);
    }

    setLabel (state, text, read);
}

// A preset file loaded through the preset manager: the file read, the text parsed, the 30
// parameters set.
void loadPresetFile (benchmark::State& state, size_t index)
{
    const auto& text = texts().at (index);
    VossmereAudioProcessor processor;
    const auto file = getPresetFolder().getChildFile ("Bench.vmpreset");
    file.replaceWithData (text.text.data(), text.text.size());
    bool read = false;

    for (auto _ : state)
        read = processor.presetManager.loadPresetFile (file);

    setLabel (state, text, read);
}

// The same texts as a host's state chunk, restored.
void restoreState (benchmark::State& state, size_t index)
{
    const auto& text = texts().at (index);
    const auto chunk = stateChunkHolding (text.text);

    VossmereAudioProcessor processor;
    const auto read = readStateChunk (chunk.getData(), (int) chunk.getSize(), processor.apvts).has_value();

    for (auto _ : state)
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    setLabel (state, text, read);
}

const bool registered = []
{
    for (const auto& [name, function] : { std::pair { "parseText", &parseText },
                                          std::pair { "loadPresetFile", &loadPresetFile },
                                          std::pair { "restoreState", &restoreState } })
        for (size_t i = 0; i < 1 + 2 * numAttacks; ++i)
            benchmark::RegisterBenchmark ((std::string (name) + "/" + std::to_string (i)).c_str(), function, i)
                ->Unit (benchmark::kMicrosecond);

    return true;
}();
} // namespace
