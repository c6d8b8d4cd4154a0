/*
 * Builds single Knob widgets on the processor's parameter state and checks their caption, layout,
 * rotary range, double-click reset and drag response. Each check reads the attached parameter back
 * through plainValue, so it confirms that slider changes reach the parameter, not only the slider.
 */
#include <gtest/gtest.h>

#include "editor/Knob.h"
#include "engine/VossmereAudioProcessor.h"
#include "tests/editor/EditorProbe.h"

namespace
{
struct KnobTest : testing::Test
{
    VossmereAudioProcessor processor;
    juce::AudioProcessorValueTreeState& apvts = processor.apvts;

    // Converts the parameter's normalised value to plain units, so results can be compared with
    // defaults written in the parameter's own range.
    float plainValue (const juce::String& id)
    {
        auto* parameter = apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }
};
} // namespace

TEST_F (KnobTest, CaptionIsUpperCaseAndTakesNoClicks)
{
    // The caption is shown in upper case, and the label takes no clicks for itself or its
    // children. The tooltip goes on the slider only.
    Knob knob (apvts, "areaLow", "Area Lo", false, "tip");
    EXPECT_EQ (knob.label.getText(), "AREA LO");
    bool clicks = true, childClicks = true;
    knob.label.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (knob.slider.getTooltip(), "tip");
    EXPECT_TRUE (knob.label.getTooltip().isEmpty());
}

TEST_F (KnobTest, BipolarFlagIsAlwaysStored)
{
    for (bool bipolar : { false, true })
    {
        // The flag is stored as a slider property even when false, so drawing code can read it
        // without a missing-key case.
        Knob knob (apvts, "invert", "Invert", bipolar, {});
        ASSERT_TRUE (knob.slider.getProperties().contains ("bipolar"));
        EXPECT_EQ ((bool) knob.slider.getProperties()["bipolar"], bipolar);
    }
}

TEST_F (KnobTest, DoubleClickReturnsToTheDefault)
{
    // A linear, a skewed and a stepped (choice) parameter.
    const std::pair<const char*, float> cases[] { { "depth", 30.0f }, { "areaLow", 20.0f }, { "syncDiv", 5.0f },
                                                  { "invert", 1.0f } };

    for (auto [id, defaultValue] : cases)
    {
        Knob knob (apvts, id, id, false, {});
        knob.setBounds (0, 0, 73, 92);
        // Moves the slider to a quarter of its range. The assertion that follows makes sure this
        // differs from the default, so the reset is really tested.
        knob.slider.setValue (knob.slider.getMinimum() + 0.25 * (knob.slider.getMaximum() - knob.slider.getMinimum()),
                              juce::sendNotificationSync);
        ASSERT_NE (plainValue (id), defaultValue) << id;

        // The click count of 2 makes this a double click, which should bring the parameter back to
        // its default.
        knob.slider.mouseDoubleClick (probe::mouseAt (knob.slider, 30.0f, 30.0f, 2));
        EXPECT_NEAR (plainValue (id), defaultValue, 1.0e-3f) << id;
    }
}

// With this drag style, vertical and horizontal movement both count. Starting at 0, 100 px up
// reaches 0.5, and another 100 px to the right reaches 1.0. Every drag event gives the same start
// point.
TEST_F (KnobTest, DragOfTwoHundredPixelsCoversTheRange)
{
    Knob knob (apvts, "mix", "Mix", false, {});
    knob.setBounds (0, 0, 73, 92);
    knob.slider.setValue (0.0, juce::sendNotificationSync);

    auto& slider = knob.slider;
    const juce::Point<float> start (36.0f, 40.0f);
    slider.mouseDown (probe::mouseAt (slider, start.x, start.y));
    slider.mouseDrag (probe::mouseAt (slider, start.x, start.y - 100.0f, 1, juce::ModifierKeys::leftButtonModifier, start));
    EXPECT_NEAR (plainValue ("mix"), 0.5f, 0.01f);
    slider.mouseDrag (probe::mouseAt (slider, start.x + 100.0f, start.y - 100.0f, 1,
                                      juce::ModifierKeys::leftButtonModifier, start));
    EXPECT_NEAR (plainValue ("mix"), 1.0f, 0.01f);
    slider.mouseUp (probe::mouseAt (slider, start.x + 100.0f, start.y - 100.0f));
}

TEST_F (KnobTest, LayoutGivesTheCaptionTwelvePixels)
{
    Knob knob (apvts, "depth", "Depth", false, {});
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    const auto rotary = knob.slider.getRotaryParameters();
    // These are 1.25 pi and 2.75 pi, a 270-degree sweep that stops at its ends.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.9269910f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.6393805f);
    EXPECT_TRUE (rotary.stopAtEnd);

    // At 73 x 92, the caption takes the top 12 pixels and the slider the remaining 80, with a
    // 14-pixel editable value box below.
    knob.setBounds (0, 0, 73, 92);
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 0, 73, 12));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 12, 73, 80));
    EXPECT_EQ (knob.slider.getTextBoxWidth(), 73);
    EXPECT_EQ (knob.slider.getTextBoxHeight(), 14);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (knob.slider.isTextBoxEditable());

    // When only 10 pixels are available, the caption takes all of them and the slider gets a
    // height of 0.
    knob.setBounds (0, 0, 60, 10);
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 0, 60, 10));
    EXPECT_EQ (knob.slider.getHeight(), 0);
}

TEST_F (KnobTest, UnknownParameterLeavesAQuietSlider)
{
    // No parameter has this id, so nothing is attached. The caption still shows, but a double
    // click has no default to return to and the value stays at 3.
    Knob knob (apvts, "noSuchParameter", "Ghost", false, {});
    knob.setBounds (0, 0, 73, 92);
    EXPECT_EQ (knob.label.getText(), "GHOST");
    EXPECT_FALSE (knob.slider.isDoubleClickReturnEnabled());
    knob.slider.setValue (3.0, juce::sendNotificationSync);
    knob.slider.mouseDoubleClick (probe::mouseAt (knob.slider, 30.0f, 30.0f, 2));
    EXPECT_EQ (knob.slider.getValue(), 3.0);
}
