#include <benchmark/benchmark.h>

#include "editor/VossmereAudioProcessorEditor.h"

// One timer tick of the editor: the tick's own work, then a paint of the whole window into an
// 892 x 292 image, which is what the host's repaint costs on the message thread.
static void BM_EditorTick (benchmark::State& state)
{
    VossmereAudioProcessor processor;
    processor.inputLevel = 0.5f;
    processor.outputLevel = 0.8f;

    VossmereAudioProcessorEditor editor (processor);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        editor.timerCallback();
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (446, 146));
    }
}
BENCHMARK (BM_EditorTick)->Unit (benchmark::kMillisecond)->Repetitions (9)->DisplayAggregatesOnly (true);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // components need a message manager

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
