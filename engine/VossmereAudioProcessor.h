/*
 * A stereo effect that runs audio through a bank of band filters whose gains follow a moving wave.
 * processBlock and processBlockBypassed hand the buffer to bypassFade, which calls processEngine.
 * processEngine works in sub-blocks of at most 32 samples: each advances wavePhase, modulates the
 * wave, sets the band target gains, then filters and mixes. prepareToPlay must set the sample
 * rate, filters and smoothers before any block. The audio thread publishes levels and wave state
 * through atomics for the editor, while host state passes through the chunk functions under the
 * preset manager's lock.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

#include "engine/BandWave.h"
#include "engine/BandZone.h"
#include "engine/BypassFade.h"
#include "engine/FilterBank.h"
#include "engine/Modulator.h"
#include "engine/ParameterPointers.h"
#include "engine/WaveShape.h"
#include "presets/PresetManager.h"

class VossmereAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int kNumBands = FilterBank::kNumBands;

    VossmereAudioProcessor();

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // setStateInformation, answering whether the chunk was taken; a refused one changes nothing.
    bool restoreState (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Declared before presetManager and parameters, which the constructor builds from it, so it
    // must stay ahead of both.
    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;

    // Published for the editor: written by the audio thread only, read without locks.
    std::array<std::atomic<float>, kNumBands> bandLevels;
    std::atomic<double> displayPhase { 0.0 };
    // In the order multiply, ripple, scan, offset, invert, gravity, as updateBandTargets writes
    // them.
    std::array<std::atomic<float>, 6> displayWaveParams;
    // How many entries of bandLevels hold current values; it starts at the full count.
    std::atomic<int> displayBandCount { kNumBands };
    // Peak meters: each block the previous value decays by 0.8 and is raised to the block's peak
    // if that is higher.
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };

    // Read-only views of the engine's state, for tests and benchmarks.
    double getSampleRateForEngine() const noexcept { return sampleRate; }
    double getWavePhase() const noexcept { return wavePhase; }
    const FilterBank& getFilterBank() const noexcept { return filterBank; }
    const std::array<Modulator, 3>& getModulators() const noexcept { return modulators; }

private:
    // The audio path itself; the host's bypass fades around it.
    void processEngine (juce::AudioBuffer<float>& buffer) noexcept;

    // The steps of one sub-block of at most 32 samples, after the wave phase.
    WaveParams modulateWave (const WaveParams& base, double dt) noexcept;
    void updateBandTargets (const WaveParams& params, float depth) noexcept;
    void processSamples (float* left, float* right, int numSamples, float& inPeak, float& outPeak) noexcept;

    WaveShape waveShape;
    BandWave bandWave;
    BandZone bandZone;
    FilterBank filterBank;
    std::array<Modulator, 3> modulators;
    double sampleRate = 44100.0;
    // Free-running it wraps into 0..1; locked to the host it follows the song position unwrapped,
    // in cycles.
    double wavePhase = 0.0;

    ParameterPointers parameters;

    // Ramps over 20 ms, and restarts at the current parameter values in prepareToPlay.
    juce::SmoothedValue<float> inGainSmoother;
    juce::SmoothedValue<float> outGainSmoother;
    juce::SmoothedValue<float> mixSmoother;

    BypassFade bypassFade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VossmereAudioProcessor)
};
