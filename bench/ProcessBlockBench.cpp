#include <benchmark/benchmark.h>

#include "engine/VossmereAudioProcessor.h"
#include "tests/support/FakePlayHead.h"
#include "tests/support/ReferenceEngine.h"

#include <chrono>

namespace
{
void setParameter (VossmereAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// One block of stereo noise peaking at -12 dBFS, the same in every run.
juce::AudioBuffer<float> makeNoise (int blockSize)
{
    juce::AudioBuffer<float> noise (2, blockSize);
    juce::Random random (1);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);

    return noise;
}

// Arguments: sample rate, block size, analog (0 or 1), sync (0 or 1). Everything else at its default.
void processBlock (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);

    VossmereAudioProcessor processor;
    setParameter (processor, "analog", (float) state.range (2));
    setParameter (processor, "sync", (float) state.range (3));

    FakePlayHead host;
    host.play (120.0, 0.0);
    processor.setPlayHead (&host);
    processor.prepareToPlay (sampleRate, blockSize);

    // The same noise goes into every block, copied in from a source (about 1 % of the time), so that the
    // signal stays at a steady level.
    const auto source = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        host.advance (blockSize, sampleRate);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // "realtime" is the real-time factor: seconds of audio processed per second, on one core.
    const auto samples = (double) state.iterations() * blockSize;
    state.counters["samples/s"] = benchmark::Counter (samples, benchmark::Counter::kIsRate);
    state.counters["realtime"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

// The engine against the copy of its earlier self, block by block in turn, so that a busy machine
// slows both alike. The time reported is the engine's; "speedup" is the earlier time over it.
void versusBefore (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;

    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);

    VossmereAudioProcessor processor;
    setParameter (processor, "analog", (float) state.range (2));
    setParameter (processor, "sync", (float) state.range (3));
    ReferenceEngine before (processor.apvts);

    FakePlayHead host, hostBefore;
    host.play (120.0, 0.0);
    hostBefore.play (120.0, 0.0);
    processor.setPlayHead (&host);
    processor.prepareToPlay (sampleRate, blockSize);
    before.prepareToPlay (sampleRate);

    const auto source = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    Clock::duration engineTime {}, beforeTime {};

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        const auto start = Clock::now();
        processor.processBlock (buffer, midi);
        const auto middle = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        buffer.makeCopyOf (source, true);
        const auto beforeStart = Clock::now();
        before.processBlock (buffer, &hostBefore);
        const auto end = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        host.advance (blockSize, sampleRate);
        hostBefore.advance (blockSize, sampleRate);
        engineTime += middle - start;
        beforeTime += end - beforeStart;
        state.SetIterationTime (std::chrono::duration<double> (middle - start).count());
    }

    const auto seconds = [] (Clock::duration d) { return std::chrono::duration<double> (d).count(); };
    const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["realtime"] = audioSeconds / seconds (engineTime);
    state.counters["before"] = audioSeconds / seconds (beforeTime);
    state.counters["speedup"] = seconds (beforeTime) / seconds (engineTime);
}

// The cases the speed target names: 48 kHz / 512 with defaults, then one change each.
BENCHMARK (versusBefore)
    ->ArgNames ({ "rate", "block", "analog", "sync" })
    ->Args ({ 48000, 512, 0, 0 })
    ->Args ({ 48000, 512, 1, 0 })
    ->Args ({ 48000, 512, 0, 1 })
    ->Args ({ 44100, 512, 0, 0 })
    ->Args ({ 96000, 512, 0, 0 })
    ->Args ({ 48000, 32, 0, 0 })
    ->Args ({ 48000, 2048, 0, 0 })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (processBlock)
    ->ArgNames ({ "rate", "block", "analog", "sync" })
    ->ArgsProduct ({ { 44100, 48000, 96000 }, { 32, 128, 512, 2048 }, { 0, 1 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
} // namespace
