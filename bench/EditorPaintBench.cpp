#include <benchmark/benchmark.h>

#include "editor/VossmereAudioProcessorEditor.h"
#include "editor/WaveDisplay.h"

// One timer tick of the editor: the tick's own work, then a paint of the whole window into an
// 892 x 292 image, which is what the host's repaint costs on the message thread. The argument is the
// display scale: 2 is a HiDPI screen, four times the pixels.
static void BM_EditorTick (benchmark::State& state)
{
    const auto scale = (float) state.range (0);

    VossmereAudioProcessor processor;
    processor.inputLevel = 0.5f;
    processor.outputLevel = 0.8f;

    VossmereAudioProcessorEditor editor (processor);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                       juce::roundToInt ((float) editor.getHeight() * scale), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        editor.timerCallback();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (446, 146));
    }
}
BENCHMARK (BM_EditorTick)->ArgName ("scale")->Arg (1)->Arg (2)
    ->Unit (benchmark::kMillisecond)->Repetitions (9)->DisplayAggregatesOnly (true);

// The preset name as the bar reads it on every tick: a restored state's name, as long as the
// readers let it be (60,000 characters), printable or beginning with a tab, beside a usual one.
static void BM_CurrentPresetName (benchmark::State& state)
{
    VossmereAudioProcessor processor;
    const auto name = juce::String (state.range (1) != 0 ? "\t" : "")
                    + juce::String::repeatedString ("Tide ", (int) state.range (0) / 5);
    processor.apvts.state.setProperty ("presetName", name, nullptr);

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.presetManager.getCurrentPresetName());
}
BENCHMARK (BM_CurrentPresetName)->ArgNames ({ "length", "tab" })->ArgsProduct ({ { 10, 60000 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond)->Repetitions (5)->DisplayAggregatesOnly (true);

// The wave display's own paint, the busiest widget of the window: 64 bars at full height, the curve
// and the bubbles.
static void BM_WaveDisplayPaint (benchmark::State& state)
{
    VossmereAudioProcessor processor;
    processor.outputLevel = 0.8f;

    WaveDisplay display (processor);
    display.setSize (420, 208);
    juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        display.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (210, 100));
    }
}
BENCHMARK (BM_WaveDisplayPaint)->Unit (benchmark::kMicrosecond)->Repetitions (9)->DisplayAggregatesOnly (true);
