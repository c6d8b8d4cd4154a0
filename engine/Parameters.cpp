#include "engine/Parameters.h"

const juce::StringArray syncDivisionNames { "1/16", "1/8", "1/4", "1/2", "1 bar",
                                            "2 bars", "4 bars", "8 bars", "16 bars", "32 bars" };

namespace
{
constexpr double kSyncDivisionBeats[] { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0 };
constexpr int kParameterVersion = 1;
}

juce::String percentText (float value, int)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + " %";
}

juce::String decibelText (float value, int)
{
    return juce::String (value, 1) + " dB";
}

juce::String frequencyText (float value, int)
{
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, 1) + " kHz";

    return juce::String (value, value < 10.0f ? 2 : 0) + " Hz";
}

juce::String timeText (float value, int)
{
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, 2) + " s";

    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String plainText (float value, int)
{
    return juce::String (value, 2);
}

juce::String octaveText (float value, int)
{
    return juce::String (value, 2) + " oct";
}

double syncDivisionBeats (int divisionIndex) noexcept
{
    return kSyncDivisionBeats[juce::jlimit (0, 9, divisionIndex)];
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Attributes = juce::AudioParameterFloatAttributes;

    const auto percent   = Attributes().withStringFromValueFunction (percentText);
    const auto decibel   = Attributes().withStringFromValueFunction (decibelText);
    const auto frequency = Attributes().withStringFromValueFunction (frequencyText);
    const auto time      = Attributes().withStringFromValueFunction (timeText);
    const auto plain     = Attributes().withStringFromValueFunction (plainText);
    const auto octave    = Attributes().withStringFromValueFunction (octaveText);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto addFloat = [&layout] (const juce::String& id, const juce::String& name,
                               float minimum, float maximum, float interval, float skewCentre,
                               float defaultValue, const Attributes& attributes)
    {
        juce::NormalisableRange<float> range (minimum, maximum, interval);

        if (skewCentre > 0.0f)
            range.setSkewForCentre (skewCentre);

        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, kParameterVersion },
                                                                 name, range, defaultValue, attributes));
    };

    auto addBool = [&layout] (const juce::String& id, const juce::String& name)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, kParameterVersion },
                                                                name, false));
    };

    auto addChoice = [&layout] (const juce::String& id, const juce::String& name,
                                const juce::StringArray& choices, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, kParameterVersion },
                                                                  name, choices, defaultIndex));
    };

    constexpr float noSkew = 0.0f;

    addFloat ("rate", "Rate", 0.0f, 4.0f, 0.001f, 0.5f, 0.25f, frequency);
    addBool ("sync", "Sync");
    addChoice ("syncDiv", "Sync Rate", syncDivisionNames, 5);
    addBool ("reverse", "Reverse");
    addBool ("freeze", "Freeze");
    addFloat ("multiply", "Multiply", 0.25f, 8.0f, 0.001f, 1.5f, 1.5f, plain);
    addFloat ("ripple", "Ripple", 0.0f, 1.0f, 0.0f, noSkew, 0.3f, percent);
    addFloat ("scan", "Scan", 0.0f, 1.0f, 0.0f, noSkew, 0.0f, percent);
    addFloat ("offset", "Offset", 0.0f, 1.0f, 0.0f, noSkew, 0.0f, percent);
    addFloat ("invert", "Invert", -1.0f, 1.0f, 0.0f, noSkew, 1.0f, percent);
    addFloat ("gravity", "Gravity", 0.0f, 1.0f, 0.0f, noSkew, 0.5f, percent);
    addFloat ("depth", "Depth", 0.0f, 60.0f, 0.1f, noSkew, 30.0f, decibel);
    addFloat ("resonance", "Resonance", 0.7f, 20.0f, 0.01f, 4.5f, 4.5f, plain);
    addFloat ("analog", "Analog", 0.0f, 1.0f, 0.0f, noSkew, 0.0f, percent);
    addFloat ("areaLow", "Area Low", 20.0f, 20000.0f, 0.1f, 630.0f, 20.0f, frequency);
    addFloat ("areaHigh", "Area High", 20.0f, 20000.0f, 0.1f, 630.0f, 20000.0f, frequency);
    addFloat ("areaGain", "Area Gain", -60.0f, 6.0f, 0.1f, noSkew, 0.0f, decibel);
    addFloat ("areaSlope", "Area Slope", 0.0f, 3.0f, 0.01f, noSkew, 0.5f, octave);
    addFloat ("release", "Release", 5.0f, 2000.0f, 0.1f, 150.0f, 60.0f, time);
    addFloat ("width", "Width", 0.0f, 1.0f, 0.0f, noSkew, 1.0f, percent);
    addFloat ("inGain", "Input", -24.0f, 24.0f, 0.1f, noSkew, 0.0f, decibel);
    addFloat ("outGain", "Output", -24.0f, 24.0f, 0.1f, noSkew, 0.0f, decibel);
    addFloat ("mix", "Mix", 0.0f, 1.0f, 0.0f, noSkew, 1.0f, percent);

    const juce::StringArray modShapes { "Sine", "Triangle", "Ramp", "Square", "Random" };
    const char* const modTargets[] { "Offset", "Invert", "Gravity" };

    for (int n = 1; n <= 3; ++n)
    {
        const auto prefix = "mod" + juce::String (n);
        const juce::String target (modTargets[n - 1]);

        addChoice (prefix + "Shape", target + " Mod Shape", modShapes, 0);
        addFloat (prefix + "Rate", target + " Mod Rate", 0.01f, 10.0f, 0.001f, 0.5f, 0.2f, frequency);
        addFloat (prefix + "Depth", target + " Mod Depth", 0.0f, 1.0f, 0.0f, noSkew, 0.0f, percent);
    }

    return layout;
}
