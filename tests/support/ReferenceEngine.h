#pragma once

#include "engine/Modulator.h"
#include "engine/ParameterPointers.h"
#include "engine/Svf.h"
#include "engine/WaveShape.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

// The engine's audio path as it stood before its bank ran in vector lanes and its band targets came
// from tables: a frozen copy, kept so that the process benchmark can measure the speed-up in the same
// run and the tests can check that the sound did not change. It reads the same parameter values as
// the processor it is given, and publishes into members of its own.
class ReferenceEngine
{
public:
    explicit ReferenceEngine (juce::AudioProcessorValueTreeState& state);

    void prepareToPlay (double newSampleRate);

    // As the processor's processBlock, with the play head and the number of input channels passed in.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead, int numInputChannels = 2);

    static constexpr int kNumBands = 64;

    std::array<std::atomic<float>, kNumBands> bandLevels;
    std::atomic<double> displayPhase { 0.0 };
    std::array<std::atomic<float>, 6> displayWaveParams;
    std::atomic<int> displayBandCount { kNumBands };
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };

private:
    struct Bank
    {
        template <typename Type>
        using PerBand = std::array<Type, kNumBands>;

        void prepare (double newSampleRate, int newNumBands) noexcept;
        void reset() noexcept;
        void setQ (double newQ) noexcept;
        void setWidth (float newWidth) noexcept;
        void updateWidthGains() noexcept;
        void updateCoefficients() noexcept;
        void updateMakeupGain() noexcept;
        void updateDrift (float analog, double dt) noexcept;
        void process (const float* dryL, const float* dryR, float* sumL, float* sumR, int numSamples) noexcept;

        static constexpr std::size_t bandGroupSize = 8;

        template <std::size_t groupSize>
        void processGroup (std::size_t first, const float* dryL, const float* dryR, float* sumL, float* sumR,
                           int numSamples) noexcept;

        double sampleRate = 44100.0;
        int numBands = 0;
        double q = -1.0;
        float width = -1.0f;
        float releaseCoef = 0.99f;
        float makeupGain = 1.0f;

        PerBand<double> centreHz {};
        PerBand<Svf> leftFilters {};
        PerBand<Svf> rightFilters {};
        PerBand<float> smoothedGain {};
        PerBand<float> targetGain {};
        PerBand<float> widthGainL {};
        PerBand<float> widthGainR {};

        PerBand<float> pitchDrift {};
        PerBand<float> levelDrift {};
        PerBand<float> pitchWalk {};
        PerBand<float> levelWalk {};
        float analogAmount = 0.0f;
        double driftTimer = 0.0;
        bool driftActive = false;
        uint32_t driftRng = 12345;
    };

    WaveParams modulateWave (const WaveParams& base, double dt) noexcept;
    void updateBandTargets (const WaveParams& params, float depth) noexcept;
    void processSamples (float* left, float* right, int numSamples, float& inPeak, float& outPeak) noexcept;

    WaveShape waveShape;
    Bank filterBank;
    std::array<Modulator, 3> modulators;
    double sampleRate = 44100.0;
    double wavePhase = 0.0;
    ParameterPointers parameters;

    juce::SmoothedValue<float> inGainSmoother;
    juce::SmoothedValue<float> outGainSmoother;
    juce::SmoothedValue<float> mixSmoother;
};
