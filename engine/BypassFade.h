#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <utility>

// The host's bypass, without a click either way: when it switches, the output crossfades between the
// processed signal and the input over a short ramp. While fully bypassed the output is the input, a
// mono input on both channels, and the engine does not run. Nothing here allocates.
class BypassFade
{
public:
    static constexpr double rampSeconds = 0.02;

    // While a fade runs, the engine gets the block in parts of at most this many samples, a whole
    // number of its sub-blocks.
    static constexpr int partSize = 512;

    void prepare (double sampleRate) noexcept;

    bool isFullyBypassed() const noexcept { return ! amount.isSmoothing() && amount.getTargetValue() >= 1.0f; }

    // One block. `engine` processes a buffer in place.
    template <typename Engine>
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels, bool bypassed, Engine&& engine) noexcept
    {
        // The engine leaves such a buffer as it is, and so does a bypass.
        if (buffer.getNumChannels() < 2 || buffer.getNumSamples() == 0)
            return;

        if (std::exchange (startsFresh, false))
            amount.setCurrentAndTargetValue (bypassed ? 1.0f : 0.0f);
        else
            amount.setTargetValue (bypassed ? 1.0f : 0.0f);

        if (! amount.isSmoothing())
        {
            if (bypassed)
                passInputThrough (buffer, numInputChannels);
            else
                engine (buffer);

            return;
        }

        const auto numSamples = buffer.getNumSamples();

        for (int start = 0; start < numSamples; start += partSize)
        {
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                           std::min (partSize, numSamples - start));
            keepInput (part, numInputChannels);
            engine (part);
            crossfade (part);
        }
    }

private:
    static void passInputThrough (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept;
    void keepInput (const juce::AudioBuffer<float>& part, int numInputChannels) noexcept;
    void crossfade (juce::AudioBuffer<float>& part) noexcept;

    juce::SmoothedValue<float> amount; // 0: processed, 1: bypassed
    std::array<std::array<float, partSize>, 2> input {};
    bool startsFresh = true;
};
