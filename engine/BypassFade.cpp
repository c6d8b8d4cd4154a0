#include "engine/BypassFade.h"

void BypassFade::prepare (double sampleRate) noexcept
{
    amount.reset (sampleRate, rampSeconds);

    // Nothing has played yet, so the first block takes the host's state without a fade.
    startsFresh = true;
}

void BypassFade::passInputThrough (juce::AudioBuffer<float>& buffer, int numInputChannels) noexcept
{
    if (numInputChannels == 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void BypassFade::keepInput (const juce::AudioBuffer<float>& part, int numInputChannels) noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* source = part.getReadPointer (numInputChannels == 1 ? 0 : channel);
        std::copy (source, source + part.getNumSamples(), input[(size_t) channel].begin());
    }
}

// A weighted sum, so that each end of the ramp gives its own signal exactly.
void BypassFade::crossfade (juce::AudioBuffer<float>& part) noexcept
{
    auto* left = part.getWritePointer (0);
    auto* right = part.getWritePointer (1);

    for (size_t i = 0; i < (size_t) part.getNumSamples(); ++i)
    {
        const auto a = amount.getNextValue();
        left[i] = left[i] * (1.0f - a) + input[0][i] * a;
        right[i] = right[i] * (1.0f - a) + input[1][i] * a;
    }
}
