#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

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

// Text-to-value functions, the inverses of the value texts: a number with or without its unit, in
// any letter case and with spaces around it; a bare number is in the parameter's own unit (50 in a
// percent parameter is 50 %, 2 in a time parameter is 2 ms), "1.2k" and "1.2 kHz" are 1200 Hz and
// "2 s" is 2000 ms. None when the text holds no such value.
std::optional<float> percentFromText (const juce::String& text);
std::optional<float> decibelFromText (const juce::String& text);
std::optional<float> frequencyFromText (const juce::String& text);
std::optional<float> timeFromText (const juce::String& text);
std::optional<float> plainFromText (const juce::String& text);
std::optional<float> octaveFromText (const juce::String& text);
// "On" or "Off" in any letter case, or 1 or 0.
std::optional<float> onOffFromText (const juce::String& text);
// The index of the choice named, ignoring letter case and spaces ("4bars" is "4 bars").
std::optional<float> choiceFromText (const juce::StringArray& choices, const juce::String& text);

// A parameter's default, in its own unit.
float defaultPlainValue (const juce::RangedAudioParameter& parameter);

// A value as state chunks and preset files hold it, read as a number. JUCE reads the text "nan" as a
// NaN, which no range clamps and which would reach the audio: it counts as 0, like any other text
// that isn't a number.
float numberOrZero (const juce::var& value);

extern const juce::StringArray syncDivisionNames;

// Beats per wave cycle for a division index; out-of-range indexes are clamped to 0..9.
double syncDivisionBeats (int divisionIndex) noexcept;
