/*
 * Builds the plug-in's parameter layout and the text conversions its parameters use in both
 * directions. Each value-to-text function has a matching text-to-value reader;
 * createParameterLayout pairs them and hands both to every float parameter, so text a host shows
 * can be typed back. The readers share one parser that takes a signed decimal number and an
 * optional unit that scales it. Sync divisions map a choice index to beats per wave cycle.
 */
#include "engine/Parameters.h"

#include "engine/TextReadingParameter.h"

#include <cmath>

// Indexes match kSyncDivisionBeats, so the choice index picks the beat count directly.
const juce::StringArray syncDivisionNames { "1/16", "1/8", "1/4", "1/2", "1 bar",
                                            "2 bars", "4 bars", "8 bars", "16 bars", "32 bars" };

namespace
{
// Entry i holds the beats for syncDivisionNames[i]: index 4, "1 bar", is 4 beats, and index 0,
// "1/16", is a quarter of one.
constexpr double kSyncDivisionBeats[] { 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0 };
// Stamped on every ParameterID that the layout creates.
constexpr int kParameterVersion = 1;
}

juce::String percentText (float value, int)
{
    // Values are stored as fractions: 0.304 shows as "30 %".
    return juce::String (juce::roundToInt (value * 100.0f)) + " %";
}

juce::String decibelText (float value, int)
{
    return juce::String (value, 1) + " dB";
}

juce::String frequencyText (float value, int)
{
    // 1500 shows as "1.5 kHz", 440 as "440 Hz", and values under 10 keep two decimals, so 0.25
    // shows as "0.25 Hz".
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, 1) + " kHz";

    return juce::String (value, value < 10.0f ? 2 : 0) + " Hz";
}

juce::String timeText (float value, int)
{
    // 1500 ms is shown in seconds with two decimals; shorter times are rounded to whole
    // milliseconds.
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

namespace
{
struct Unit
{
    const char* name; // lower case; empty for a bare number
    double scale;     // to the parameter's own unit
};

// A number, written as the value texts write them (an optional sign, digits with an optional decimal
// point), then optionally one of the units, in any letter case, with spaces allowed around both.
// Read with JUCE's own number parser, which a host's locale cannot change.
std::optional<float> readNumber (const juce::String& text, std::initializer_list<Unit> units)
{
    const auto trimmed = text.trim();
    auto rest = trimmed.getCharPointer();
    juce::String number;

    // Accepts an ASCII plus or minus or the Unicode minus sign; only the minus forms add "-" to
    // the number text.
    if (*rest == '+' || *rest == '-' || *rest == 0x2212)
        number << (rest.getAndAdvance() == '+' ? "" : "-");

    auto digits = 0;
    auto points = 0;

    // Collects digits and decimal points in order; the unit text starts at the first other
    // character.
    for (; (*rest >= '0' && *rest <= '9') || *rest == '.'; ++rest)
    {
        if (*rest == '.')
            ++points;
        else
            ++digits;

        number << juce::String::charToString (*rest);
    }

    // Rejects text with no digit, such as "." or "kHz" alone, and text with two points, such as
    // "1.2.3".
    if (digits == 0 || points > 1)
        return std::nullopt;

    // An empty name in the unit list lets a bare number match.
    const auto unit = juce::String (rest).trim();

    for (const auto& candidate : units)
    {
        if (unit.equalsIgnoreCase (candidate.name))
        {
            // For "1.2k" in a frequency parameter, 1.2 × 1000 gives 1200.
            const auto value = number.getDoubleValue() * candidate.scale;

            // A long enough digit string reads as infinity, and that would reach the parameter, so
            // it falls through to none.
            if (std::isfinite (value))
                return (float) value;
        }
    }

    return std::nullopt;
}
} // namespace

std::optional<float> percentFromText (const juce::String& text)
{
    // A bare number is read as a percentage too, so "50" becomes 0.5.
    return readNumber (text, { { "", 0.01 }, { "%", 0.01 } });
}

std::optional<float> decibelFromText (const juce::String& text)
{
    return readNumber (text, { { "", 1.0 }, { "db", 1.0 } });
}

std::optional<float> frequencyFromText (const juce::String& text)
{
    // "k" alone counts as kilohertz, so "1.2k" works as well as "1.2 kHz".
    return readNumber (text, { { "", 1.0 }, { "hz", 1.0 }, { "k", 1000.0 }, { "khz", 1000.0 } });
}

std::optional<float> timeFromText (const juce::String& text)
{
    return readNumber (text, { { "", 1.0 }, { "ms", 1.0 }, { "s", 1000.0 } });
}

std::optional<float> plainFromText (const juce::String& text)
{
    return readNumber (text, { { "", 1.0 } });
}

std::optional<float> octaveFromText (const juce::String& text)
{
    return readNumber (text, { { "", 1.0 }, { "oct", 1.0 }, { "octave", 1.0 }, { "octaves", 1.0 } });
}

std::optional<float> onOffFromText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.equalsIgnoreCase ("on"))
        return 1.0f;

    if (trimmed.equalsIgnoreCase ("off"))
        return 0.0f;

    // Anything else is read as a number, so "1" and "0" also work.
    return plainFromText (trimmed);
}

std::optional<float> choiceFromText (const juce::StringArray& choices, const juce::String& text)
{
    // "4 bars", "4bars" and "4 Bars" all name the same choice.
    auto squeezed = [] (const juce::String& s) { return s.removeCharacters (" \t").toLowerCase(); };
    // Spaces and tabs are removed and the text lowered on both sides before comparing.
    const auto typed = squeezed (text);

    for (int i = 0; i < choices.size(); ++i)
        if (squeezed (choices[i]) == typed)
            return (float) i;

    return std::nullopt;
}

float defaultPlainValue (const juce::RangedAudioParameter& parameter)
{
    // The default is stored normalised to 0..1, so it is mapped back through the range, skew
    // included.
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

float numberOrZero (const juce::var& value)
{
    // Text that isn't a number also reads as NaN here, and maps to 0.
    const auto number = (double) value;
    return std::isnan (number) ? 0.0f : (float) number;
}

double syncDivisionBeats (int divisionIndex) noexcept
{
    // -3 gives 0.25 and 12 gives 128.
    return kSyncDivisionBeats[juce::jlimit (0, 9, divisionIndex)];
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Attributes = juce::AudioParameterFloatAttributes;

    // Each value text comes with its inverse, so that typed text lands where it says.
    struct Texts
    {
        Attributes attributes;
        // The reader goes to the parameter with the value text so that typed text is parsed by the
        // matching inverse.
        std::optional<float> (*reader) (const juce::String&);
    };

    const Texts percent   { Attributes().withStringFromValueFunction (percentText), percentFromText };
    const Texts decibel   { Attributes().withStringFromValueFunction (decibelText), decibelFromText };
    const Texts frequency { Attributes().withStringFromValueFunction (frequencyText), frequencyFromText };
    const Texts time      { Attributes().withStringFromValueFunction (timeText), timeFromText };
    const Texts plain     { Attributes().withStringFromValueFunction (plainText), plainFromText };
    const Texts octave    { Attributes().withStringFromValueFunction (octaveText), octaveFromText };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto addFloat = [&layout] (const juce::String& id, const juce::String& name,
                               float minimum, float maximum, float interval, float skewCentre,
                               float defaultValue, const Texts& texts)
    {
        juce::NormalisableRange<float> range (minimum, maximum, interval);

        // A positive skewCentre places that value at the middle of the control's travel; 0 keeps
        // the range linear.
        if (skewCentre > 0.0f)
            range.setSkewForCentre (skewCentre);

        layout.add (std::make_unique<TextReadingParameter<juce::AudioParameterFloat>> (
            texts.reader, juce::ParameterID { id, kParameterVersion }, name, range, defaultValue, texts.attributes));
    };

    auto addBool = [&layout] (const juce::String& id, const juce::String& name)
    {
        // Switches start off and read typed text as on, off, 1 or 0.
        layout.add (std::make_unique<TextReadingParameter<juce::AudioParameterBool>> (
            onOffFromText, juce::ParameterID { id, kParameterVersion }, name, false));
    };

    auto addChoice = [&layout] (const juce::String& id, const juce::String& name,
                                const juce::StringArray& choices, int defaultIndex)
    {
        // The lambda copies the choices so that it can still read them after the local array is
        // gone.
        layout.add (std::make_unique<TextReadingParameter<juce::AudioParameterChoice>> (
            [choices] (const juce::String& text) { return choiceFromText (choices, text); },
            juce::ParameterID { id, kParameterVersion }, name, choices, defaultIndex));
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
    // Runs from -1 to 1, shown as -100 % to 100 %, and starts at 100 %.
    addFloat ("invert", "Invert", -1.0f, 1.0f, 0.0f, noSkew, 1.0f, percent);
    addFloat ("gravity", "Gravity", 0.0f, 1.0f, 0.0f, noSkew, 0.5f, percent);
    addFloat ("depth", "Depth", 0.0f, 60.0f, 0.1f, noSkew, 30.0f, decibel);
    addFloat ("resonance", "Resonance", 0.7f, 20.0f, 0.01f, 4.5f, 4.5f, plain);
    addFloat ("analog", "Analog", 0.0f, 1.0f, 0.0f, noSkew, 0.0f, percent);
    addFloat ("areaLow", "Area Low", 20.0f, 20000.0f, 0.1f, 630.0f, 20.0f, frequency);
    addFloat ("areaHigh", "Area High", 20.0f, 20000.0f, 0.1f, 630.0f, 20000.0f, frequency);
    addFloat ("areaGain", "Area Gain", -60.0f, 6.0f, 0.1f, noSkew, 0.0f, decibel);
    addFloat ("areaSlope", "Area Slope", 0.0f, 3.0f, 0.01f, noSkew, 0.5f, octave);
    // Release is in milliseconds, 5 to 2000, with 150 ms at the middle of the control.
    addFloat ("release", "Release", 5.0f, 2000.0f, 0.1f, 150.0f, 60.0f, time);
    addFloat ("width", "Width", 0.0f, 1.0f, 0.0f, noSkew, 1.0f, percent);
    addFloat ("inGain", "Input", -24.0f, 24.0f, 0.1f, noSkew, 0.0f, decibel);
    addFloat ("outGain", "Output", -24.0f, 24.0f, 0.1f, noSkew, 0.0f, decibel);
    addFloat ("mix", "Mix", 0.0f, 1.0f, 0.0f, noSkew, 1.0f, percent);

    const juce::StringArray modShapes { "Sine", "Triangle", "Ramp", "Square", "Random" };
    const char* const modTargets[] { "Offset", "Invert", "Gravity" };

    // Modulator n is named after its target in modTargets (1 Offset, 2 Invert, 3 Gravity) and uses
    // the IDs "modnShape", "modnRate" and "modnDepth" that ParameterPointers looks up.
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
