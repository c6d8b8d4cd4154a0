#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/VossmereAudioProcessorEditor.h"
#include "tests/support/ScopedHome.h"
#include "tests/support/WindowManagerAtoms.h"

#include <ctime>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// What the open editor costs the whole process: the editor in a real window, an audio thread feeding
// noise through the processor in real time, and the process's CPU time per second of wall time,
// first at 1x, then at 2x (a HiDPI screen). Needs a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" EditorCpuLoad [seconds per scale, default 10] [one scale only]
namespace
{
double processCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + 1.0e-9 * (double) ts.tv_nsec;
}

// Plays the part of the host's audio callback: one 512-sample block of noise every 10.7 ms.
class AudioThread : public juce::Thread
{
public:
    explicit AudioThread (VossmereAudioProcessor& p) : juce::Thread ("audio"), processor (p)
    {
        processor.prepareToPlay (kSampleRate, kBlockSize);
        juce::Random random (7);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < kBlockSize * kNoiseBlocks; ++i)
                noise.setSample (channel, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
    }

    void run() override
    {
        juce::MidiBuffer midi;
        auto next = juce::Time::getMillisecondCounterHiRes();

        for (int block = 0; ! threadShouldExit(); ++block)
        {
            const auto start = (block % kNoiseBlocks) * kBlockSize;

            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, noise, channel, start, kBlockSize);

            processor.processBlock (buffer, midi);

            next += 1000.0 * kBlockSize / kSampleRate;
            const auto wait = next - juce::Time::getMillisecondCounterHiRes();

            if (wait > 0.0)
                juce::Thread::sleep ((int) wait);
        }
    }

private:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 512;
    static constexpr int kNoiseBlocks = 47;

    VossmereAudioProcessor& processor;
    juce::AudioBuffer<float> noise { 2, kBlockSize * kNoiseBlocks };
    juce::AudioBuffer<float> buffer { 2, kBlockSize };
};

// Counts the window's paints, to tell the cost of a frame from the number of frames.
struct CountingEditor : VossmereAudioProcessorEditor
{
    using VossmereAudioProcessorEditor::VossmereAudioProcessorEditor;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        VossmereAudioProcessorEditor::paint (g);
    }

    int paints = 0;
};

void runMessageLoopFor (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;

    // The editor's timer wakes the loop every 33 ms.
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

struct Load
{
    double cpuPerSecond, paintsPerSecond;
};

Load measure (VossmereAudioProcessor& processor, float scale, double seconds)
{
    juce::Desktop::getInstance().setGlobalScaleFactor (scale);

    CountingEditor editor (processor);
    editor.setTopLeftPosition (20, 20);
    editor.addToDesktop (0);
    editor.setVisible (true);

    runMessageLoopFor (1.0); // the window maps, fonts and caches warm up

    const auto cpu0 = processCpuSeconds();
    const auto wall0 = juce::Time::getMillisecondCounterHiRes();
    const auto paints0 = editor.paints;
    runMessageLoopFor (seconds);
    const auto cpu = processCpuSeconds() - cpu0;
    const auto wall = 0.001 * (juce::Time::getMillisecondCounterHiRes() - wall0);

    editor.removeFromDesktop();
    return { cpu / wall, (editor.paints - paints0) / wall };
}
} // namespace

int main (int argc, char** argv)
{
    const ScopedHome home; // the processor creates its preset folder; keep it out of the user's home
    auto* atomKeeper = internWindowManagerAtoms();
    const auto seconds = argc > 1 ? juce::jmax (1.0, std::atof (argv[1])) : 10.0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        VossmereAudioProcessor processor;
        AudioThread audio (processor);
        audio.startThread (juce::Thread::Priority::highest);

        const auto onlyScale = argc > 2 ? (float) std::atof (argv[2]) : 0.0f;

        for (const auto scale : { 1.0f, 2.0f })
        {
            if (onlyScale > 0.0f && scale != onlyScale)
                continue;

            const auto load = measure (processor, scale, seconds);
            std::printf ("scale %.0fx: %.3f s of CPU per s over %.0f s (%.1f paints per s)\n", (double) scale,
                         load.cpuPerSecond, seconds, load.paintsPerSecond);
        }

        audio.stopThread (1000);
    }

    if (atomKeeper != nullptr)
        XCloseDisplay (atomKeeper);

    return 0;
}
