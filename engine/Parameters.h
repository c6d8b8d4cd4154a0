#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 32 automatable parameters, in the order the host lists them, and the sync divisions that the
// "syncDiv" choice and the tempo lock share.

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Value-to-text functions; the maximum length is ignored so hosts always get the whole text.
juce::String percentText (float value, int maximumLength);
juce::String decibelText (float value, int maximumLength);
juce::String frequencyText (float value, int maximumLength);
juce::String timeText (float value, int maximumLength);
juce::String plainText (float value, int maximumLength);
juce::String octaveText (float value, int maximumLength);

extern const juce::StringArray syncDivisionNames;

// Beats per wave cycle for a division index; out-of-range indexes are clamped to 0..9.
double syncDivisionBeats (int divisionIndex) noexcept;
