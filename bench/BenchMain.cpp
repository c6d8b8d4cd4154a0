#include <benchmark/benchmark.h>

#include "tests/support/ScopedHome.h"

#include <juce_events/juce_events.h>

// The main of every Google Benchmark program here: each makes processors, whose preset manager
// creates its preset folder, and some make components, which need a message manager.
int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    // Kept out of the user's home.
    const ScopedHome home;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    return 0;
}
