/*
 * Pins the processor's host-facing parameters: their order, IDs, names, ranges, skews and defaults
 * against a fixed table, then the text each value shows and the text each accepts. The value-text
 * functions are tested directly and then through the parameters, and a round trip ties both
 * directions together across every range. The last tests hold that text naming no value, typed in
 * a host field or in a knob's value box through a slider attachment, leaves the parameter where it
 * was, and that the sync-division lookup clamps its index.
 */
#include <gtest/gtest.h>

#include "engine/Parameters.h"
#include "engine/VossmereAudioProcessor.h"

#include <cmath>

namespace
{
enum class Kind { Float, Bool, Choice };

// minimum and maximum are the normalisable range's ends, which for toggles and choices are 0 and
// the last index; a skewCentre of 0 means an unskewed range.
struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, interval, skewCentre, defaultValue;
};

// Fills fields a row's kind never reads; as a skewCentre its 0 reads as no skew.
constexpr float na = 0.0f;

// The host-visible parameter table, in host order.
const ParameterRow kRows[] {
    { "rate", "Rate", Kind::Float, 0.0f, 4.0f, 0.001f, 0.5f, 0.25f },
    { "sync", "Sync", Kind::Bool, 0, 1, na, na, 0 },
    { "syncDiv", "Sync Rate", Kind::Choice, 0, 9, na, na, 5 },
    { "reverse", "Reverse", Kind::Bool, 0, 1, na, na, 0 },
    { "freeze", "Freeze", Kind::Bool, 0, 1, na, na, 0 },
    { "multiply", "Multiply", Kind::Float, 0.25f, 8.0f, 0.001f, 1.5f, 1.5f },
    { "ripple", "Ripple", Kind::Float, 0, 1, 0, na, 0.3f },
    { "scan", "Scan", Kind::Float, 0, 1, 0, na, 0 },
    { "offset", "Offset", Kind::Float, 0, 1, 0, na, 0 },
    { "invert", "Invert", Kind::Float, -1, 1, 0, na, 1 },
    { "gravity", "Gravity", Kind::Float, 0, 1, 0, na, 0.5f },
    { "depth", "Depth", Kind::Float, 0, 60, 0.1f, na, 30 },
    { "resonance", "Resonance", Kind::Float, 0.7f, 20, 0.01f, 4.5f, 4.5f },
    { "analog", "Analog", Kind::Float, 0, 1, 0, na, 0 },
    { "areaLow", "Area Low", Kind::Float, 20, 20000, 0.1f, 630, 20 },
    { "areaHigh", "Area High", Kind::Float, 20, 20000, 0.1f, 630, 20000 },
    { "areaGain", "Area Gain", Kind::Float, -60, 6, 0.1f, na, 0 },
    { "areaSlope", "Area Slope", Kind::Float, 0, 3, 0.01f, na, 0.5f },
    { "release", "Release", Kind::Float, 5, 2000, 0.1f, 150, 60 },
    { "width", "Width", Kind::Float, 0, 1, 0, na, 1 },
    { "inGain", "Input", Kind::Float, -24, 24, 0.1f, na, 0 },
    { "outGain", "Output", Kind::Float, -24, 24, 0.1f, na, 0 },
    { "mix", "Mix", Kind::Float, 0, 1, 0, na, 1 },
    { "mod1Shape", "Offset Mod Shape", Kind::Choice, 0, 4, na, na, 0 },
    { "mod1Rate", "Offset Mod Rate", Kind::Float, 0.01f, 10, 0.001f, 0.5f, 0.2f },
    { "mod1Depth", "Offset Mod Depth", Kind::Float, 0, 1, 0, na, 0 },
    { "mod2Shape", "Invert Mod Shape", Kind::Choice, 0, 4, na, na, 0 },
    { "mod2Rate", "Invert Mod Rate", Kind::Float, 0.01f, 10, 0.001f, 0.5f, 0.2f },
    { "mod2Depth", "Invert Mod Depth", Kind::Float, 0, 1, 0, na, 0 },
    { "mod3Shape", "Gravity Mod Shape", Kind::Choice, 0, 4, na, na, 0 },
    { "mod3Rate", "Gravity Mod Rate", Kind::Float, 0.01f, 10, 0.001f, 0.5f, 0.2f },
    { "mod3Depth", "Gravity Mod Depth", Kind::Float, 0, 1, 0, na, 0 },
};

TEST (ParameterSet, MatchesTheHostTableInOrder)
{
    VossmereAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Asserted first because the loop indexes kRows by parameter index and must not run past the
    // table's 32 rows.
    ASSERT_EQ (parameters.size(), 32);

    juce::StringArray seenIds;

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& row = kRows[index];
        SCOPED_TRACE (row.id);

        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), row.id);
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_EQ (withId->getName (100), row.name);
        EXPECT_EQ (withId->getLabel(), "");
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_FALSE (seenIds.contains (row.id));
        seenIds.add (row.id);

        const auto& range = withId->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);

        switch (row.kind)
        {
            case Kind::Float:
            {
                auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (withId);
                ASSERT_NE (parameter, nullptr);
                EXPECT_FLOAT_EQ (range.interval, row.interval);
                EXPECT_FALSE (range.symmetricSkew);

                // Worked for resonance: (4.5 - 0.7) / 19.3 is about 0.197, whose log is about
                // -1.625, so the skew is log 0.5 / -1.625, about 0.427, which puts 4.5 at the
                // middle of the travel.
                if (row.skewCentre > 0.0f)
                {
                    const auto expectedSkew = std::log (0.5f) / std::log ((row.skewCentre - row.minimum)
                                                                          / (row.maximum - row.minimum));
                    EXPECT_FLOAT_EQ (range.skew, expectedSkew);
                }
                else
                {
                    EXPECT_EQ (range.skew, 1.0f);
                }

                EXPECT_FLOAT_EQ (parameter->get(), row.defaultValue);
                // The host sees defaults normalised, so the table's plain default goes through the
                // same range to compare.
                EXPECT_FLOAT_EQ (withId->getDefaultValue(), range.convertTo0to1 (row.defaultValue));
                break;
            }
            case Kind::Bool:
                ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (withId), nullptr);
                EXPECT_EQ (withId->getDefaultValue(), 0.0f);
                break;
            case Kind::Choice:
            {
                auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (withId);
                ASSERT_NE (parameter, nullptr);
                EXPECT_EQ (parameter->getIndex(), (int) row.defaultValue);
                break;
            }
        }
    }

    // Index 2 is syncDiv in the table; its default index 5 names 2 bars.
    auto* syncDiv = dynamic_cast<juce::AudioParameterChoice*> (parameters[2]);
    EXPECT_EQ (syncDiv->choices, syncDivisionNames);
    EXPECT_EQ (syncDiv->getCurrentChoiceName(), "2 bars");

    auto* modShape = dynamic_cast<juce::AudioParameterChoice*> (parameters[26]);
    EXPECT_EQ (modShape->choices, (juce::StringArray { "Sine", "Triangle", "Ramp", "Square", "Random" }));
}

TEST (ParameterSet, SkewedDefaultsSitWhereTheirRangesPutThem)
{
    VossmereAudioProcessor processor;
    // Rate's range 0 to 4 is skewed about 0.5, so its default 0.25 sits below the middle;
    // resonance defaults to its skew centre, so it sits at 0.5.
    EXPECT_LT (processor.apvts.getParameter ("rate")->getDefaultValue(), 0.5f);
    EXPECT_NEAR (processor.apvts.getParameter ("resonance")->getDefaultValue(), 0.5f, 1.0e-6f);
}

// A value-text function takes a plain value and a maximum length, as a parameter's
// string-from-value function does.
struct TextCase
{
    juce::String (*function) (float, int);
    float value;
    const char* expected;
};

TEST (ParameterSet, ValueTexts)
{
    // Cases sit on edges between formats: 9.999 Hz is below 10, so it takes the two-decimal form
    // and rounds to 10.00 Hz, not 10 Hz; the halves 62.5 ms and 12.5 % show as 62 and 12.
    const TextCase cases[] {
        { frequencyText, 1000.0f, "1.0 kHz" },
        { frequencyText, 20000.0f, "20.0 kHz" },
        { frequencyText, 99.5f, "99.5 Hz" },
        { frequencyText, 10.0f, "10 Hz" },
        { frequencyText, 10.0f - 0.001f, "10.00 Hz" },
        { frequencyText, 0.25f, "0.25 Hz" },
        { frequencyText, 630.0f, "630 Hz" },
        { frequencyText, 20.5f, "20.5 Hz" },
        { frequencyText, std::numeric_limits<float>::quiet_NaN(), "nan Hz" },
        { timeText, 1000.0f, "1.00 s" },
        { timeText, 2000.0f, "2.00 s" },
        { timeText, 60.4f, "60 ms" },
        { timeText, 62.5f, "62 ms" },
        { timeText, 5.0f, "5 ms" },
        { percentText, 0.3f, "30 %" },
        { percentText, -1.0f, "-100 %" },
        { percentText, 0.125f, "12 %" },
        { decibelText, -60.0f, "-60.0 dB" },
        { decibelText, 6.0f, "6.0 dB" },
        { octaveText, 0.5f, "0.50 oct" },
        { plainText, 1.5f, "1.50" },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.expected);
        // Each text is asked for with room for 100 and for 2 characters and must come out whole
        // both times, so for these values the length limit cuts nothing off.
        EXPECT_EQ (testCase.function (testCase.value, 100), testCase.expected);
        EXPECT_EQ (testCase.function (testCase.value, 2), testCase.expected);
    }
}

TEST (ParameterSet, HostTextsGoThroughTheValueFunctions)
{
    VossmereAudioProcessor processor;
    auto* areaLow = processor.apvts.getParameter ("areaLow");

    // The default 20 Hz reaches the host as frequencyText formats it, and the sync choice's text
    // is its choice name.
    EXPECT_EQ (areaLow->getText (areaLow->getValue(), 2), "20 Hz");
    EXPECT_EQ (processor.apvts.getParameter ("syncDiv")->getCurrentValueAsText(), "2 bars");
}

// getValueForText answers in the normalised 0 to 1 range, so its result is mapped back through the
// range to compare in plain units.
float plainValueForText (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    return parameter.convertFrom0to1 (parameter.getValueForText (text));
}

TEST (ParameterSet, TypedTextsLandOnTheValueTheyName)
{
    // kHz and s are scaled to the parameter's unit, so 1.2 kHz is 1200 Hz and 1.5 s is 1500 ms,
    // while a bare number is read in that unit, so release "2" lands on the range's lowest value,
    // 5.
    const struct
    {
        const char* id;
        const char* text;
        float expected;
    } cases[] {
        { "mix", "50 %", 0.5f },
        { "mix", "50", 0.5f },
        { "mix", " 50% ", 0.5f },
        { "invert", "-50 %", -0.5f },
        { "invert", "+25", 0.25f },
        { "areaLow", "1.2 kHz", 1200.0f },
        { "areaLow", "1200", 1200.0f },
        { "areaLow", "1.2k", 1200.0f },
        { "areaLow", "1.2KHZ", 1200.0f },
        { "areaLow", "350 Hz", 350.0f },
        { "areaHigh", "20.0 kHz", 20000.0f },
        { "rate", "0.5 Hz", 0.5f },
        { "rate", ".5", 0.5f },
        { "release", "2 s", 2000.0f },
        { "release", "1.5s", 1500.0f },
        { "release", "250 ms", 250.0f },
        { "release", "2", 5.0f }, // 2 ms, below the range
        { "depth", "24 dB", 24.0f },
        { "areaGain", "-12.5db", -12.5f },
        { "outGain", "\xe2\x88\x92" "6 dB", -6.0f },
        { "areaSlope", "1.25 oct", 1.25f },
        { "areaSlope", "2", 2.0f },
        { "multiply", "3.25", 3.25f },
        { "resonance", "12", 12.0f },
        { "syncDiv", "1/4", 2.0f },
        { "syncDiv", "4 bars", 6.0f },
        { "syncDiv", "32Bars", 9.0f },
        { "mod2Shape", "Triangle", 1.0f },
        { "mod3Shape", "random", 4.0f },
        { "sync", "On", 1.0f },
        { "freeze", "on", 1.0f },
        { "reverse", "1", 1.0f },
    };

    VossmereAudioProcessor processor;

    for (const auto& c : cases)
    {
        auto& parameter = *processor.apvts.getParameter (c.id);
        // The tolerance is a ten-thousandth of the expected value; no case expects 0, where it
        // would demand an exact match.
        EXPECT_NEAR (plainValueForText (parameter, juce::String::fromUTF8 (c.text)), c.expected, 1.0e-4f * std::abs (c.expected))
            << c.id << " \"" << c.text << "\"";
    }
}

// The finest step that a value text shows, in the parameter's own unit: half a unit of its last digit.
float textResolution (const juce::String& text)
{
    // Worked: "1.25 kHz" has two decimals and a scale of 1000, giving 0.5 × 0.01 × 1000 = 5 Hz;
    // "30 %" gives 0.5 × 1 × 0.01 = 0.005.
    const auto number = text.upToFirstOccurrenceOf (" ", false, false);
    const auto decimals = number.containsChar ('.') ? number.fromFirstOccurrenceOf (".", false, false).length() : 0;
    // A text ending " ms" does not end with " s", so milliseconds keep scale 1 while seconds are
    // scaled to ms.
    const auto scale = text.endsWith (" %") ? 0.01f : text.endsWith (" kHz") || text.endsWith (" s") ? 1000.0f : 1.0f;
    return 0.5f * std::pow (10.0f, (float) -decimals) * scale;
}

// Every value text reads back to the value it shows: to the same text, and within what its digits
// can say, at positions across the whole range of all 32 parameters.
TEST (ParameterSet, EveryValueTextReadsBackToItsValue)
{
    VossmereAudioProcessor processor;

    for (auto* p : processor.getParameters())
    {
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*p);
        const auto& range = parameter.getNormalisableRange();

        for (int step = 0; step <= 200; ++step)
        {
            // 201 evenly spaced normalised positions, both ends included, give the plain values to
            // check.
            const auto value = parameter.convertFrom0to1 ((float) step / 200.0f);
            const auto text = parameter.getText (parameter.convertTo0to1 (value), 0);
            const auto readBack = plainValueForText (parameter, text);

            SCOPED_TRACE (parameter.getParameterID() + " \"" + text + "\"");
            // Formatting the read-back value must give the same text, so any shown text is one the
            // field accepts as that value.
            EXPECT_EQ (parameter.getText (parameter.convertTo0to1 (readBack), 0), text);
            // The allowed gap adds the text's own resolution, half the range's step for snapping,
            // and a small relative slack for float rounding.
            EXPECT_NEAR (readBack, value, textResolution (text) + 0.5f * range.interval + 1.0e-5f * std::abs (value));

            if (range.interval >= 1.0f)
            {
                EXPECT_EQ (readBack, value); // toggles and choices come back exactly
            }
        }
    }
}

// The slider's value box is its first Label child; nullptr when it has none, which the caller
// asserts against.
juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

// Neither the value box of a knob nor a host's text field may move a parameter on text that names
// no value: both ask the parameter for the value of the text, and it answers with its own.
TEST (ParameterSet, TextThatNamesNoValueLeavesTheParameterAlone)
{
    const char* const noValue[] { "", "   ", "abc", "50 apples", "1.2.3", "--5", "- 5", "nan", "inf", "1 e3",
                                  "\xc2\xbd", "1/3", "Triangles" };

    // Texts that name a value of some other kind of parameter.
    const std::pair<const char*, const char*> otherUnits[] {
        { "mix", "50 Hz" }, { "invert", "-3 dB" }, { "areaLow", "5 %" }, { "areaLow", "kHz" },
        { "release", "2 oct" }, { "depth", "3 ms" }, { "areaSlope", "1 kHz" }, { "multiply", "2 %" },
        { "sync", "maybe" }, { "syncDiv", "4" }, { "syncDiv", "3 bars" }, { "mod1Shape", "Saw" },
    };

    // The cases are the mismatched units plus every no-value text against each of ten parameters,
    // which between them use each text kind tested above, toggles and choices.
    std::vector<std::pair<const char*, const char*>> cases (std::begin (otherUnits), std::end (otherUnits));

    for (const auto* id : { "mix", "invert", "areaLow", "release", "depth", "areaSlope", "multiply", "sync",
                            "syncDiv", "mod1Shape" })
        for (const auto* text : noValue)
            cases.emplace_back (id, text);

    VossmereAudioProcessor processor;

    for (const auto& [id, text] : cases)
    {
        SCOPED_TRACE (juce::String (id) + " \"" + juce::String::fromUTF8 (text) + "\"");
        auto& parameter = *processor.apvts.getParameter (id);
        // Moved to 0.7 first so the value to keep is neither the default nor the 0 left by the
        // previous case.
        parameter.setValueNotifyingHost (0.7f);
        const auto before = parameter.getValue();

        EXPECT_EQ (parameter.getValueForText (juce::String::fromUTF8 (text)), before);

        juce::Slider slider;
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 14);
        // Made after the value is set, so the box starts out showing that value's text.
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.apvts, id, slider);
        auto* valueBox = valueBoxOf (slider);
        ASSERT_NE (valueBox, nullptr);

        // Sent synchronously, the edit reaches the parameter before the checks below; the box must
        // then fall back to the parameter's current text.
        valueBox->setText (juce::String::fromUTF8 (text), juce::sendNotificationSync);
        EXPECT_EQ (parameter.getValue(), before);
        EXPECT_EQ (valueBox->getText(), parameter.getCurrentValueAsText());

        // The same box takes a text that names a value.
        valueBox->setText (parameter.getText (0.0f, 0), juce::sendNotificationSync);
        // Moving to 0 through the same box shows the attachment is live, so the unchanged value
        // above is not just a box that does nothing.
        EXPECT_EQ (parameter.getValue(), 0.0f);
    }
}

TEST (ParameterSet, SyncDivisionBeatsClampTheIndex)
{
    // Indices below 0 give index 0's beats and those past 9, the last choice, give index 9's, so
    // -3 maps to 0.25 and 42 to 128.
    const std::pair<int, double> cases[] { { -3, 0.25 }, { -1, 0.25 }, { 0, 0.25 }, { 2, 1.0 },
                                           { 5, 8.0 }, { 9, 128.0 }, { 42, 128.0 } };

    for (const auto& [index, beats] : cases)
        EXPECT_EQ (syncDivisionBeats (index), beats) << "index " << index;
}
} // namespace
