#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Where the audio code reads each parameter's current value, in plain units: the atomic floats that
// the parameter state keeps and updates from any thread. Looked up once, then read without locks.
struct ParameterPointers
{
    explicit ParameterPointers (juce::AudioProcessorValueTreeState& state);

    std::atomic<float>* rateParam = nullptr;
    std::atomic<float>* syncParam = nullptr;
    std::atomic<float>* syncDivParam = nullptr;
    std::atomic<float>* reverseParam = nullptr;
    std::atomic<float>* freezeParam = nullptr;
    std::atomic<float>* multiplyParam = nullptr;
    std::atomic<float>* rippleParam = nullptr;
    std::atomic<float>* scanParam = nullptr;
    std::atomic<float>* offsetParam = nullptr;
    std::atomic<float>* invertParam = nullptr;
    std::atomic<float>* gravityParam = nullptr;
    std::atomic<float>* depthParam = nullptr;
    std::atomic<float>* resonanceParam = nullptr;
    std::atomic<float>* analogParam = nullptr;
    std::atomic<float>* areaLowParam = nullptr;
    std::atomic<float>* areaHighParam = nullptr;
    std::atomic<float>* areaGainParam = nullptr;
    std::atomic<float>* areaSlopeParam = nullptr;
    std::atomic<float>* releaseParam = nullptr;
    std::atomic<float>* widthParam = nullptr;
    std::atomic<float>* inGainParam = nullptr;
    std::atomic<float>* outGainParam = nullptr;
    std::atomic<float>* mixParam = nullptr;
    std::array<std::atomic<float>*, 3> modShapeParams {};
    std::array<std::atomic<float>*, 3> modRateParams {};
    std::array<std::atomic<float>*, 3> modDepthParams {};
};
