/*
 * Draws with LiquidLook straight into blank software images and checks chosen pixels: where the
 * knob's value arc starts for unipolar and bipolar sliders, popup-menu and combo-box frames, combo
 * text placement and fonts. Colours are compared with the palette constants.
 */
#include <gtest/gtest.h>

#include "editor/LiquidLook.h"
#include "editor/Palette.h"

namespace
{
juce::Image blank (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

struct KnobPicture
{
    // Uses the same rotary range as Knob, 1.25 pi to 2.75 pi with stopAtEnd, and the bipolar
    // property that drawRotarySlider reads. The members below are built before this body runs, so
    // the image already exists when the knob is drawn.
    explicit KnobPicture (float position, bool bipolar)
    {
        slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f,
                                    true);
        slider.getProperties().set ("bipolar", bipolar);
        const auto rotary = slider.getRotaryParameters();
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 46, 46, position, rotary.startAngleRadians, rotary.endAngleRadians, slider);
    }

    LiquidLook look;
    juce::Slider slider;
    juce::Image image = blank (46, 46);
};
} // namespace

TEST (LiquidLook, ValueArcStartsAtTheOriginOfTheKnob)
{
    // At 46 x 46 the track has radius 20 around (23, 23); pixels (8, 8) and (37, 8) lie on it 45
    // degrees left and right of the top. Where only the track shows, the pixel is white at alpha
    // 20; under the value arc it is opaque accent.
    struct Case { float position; bool bipolar; bool arcUpperLeft; bool arcUpperRight; };
    // A unipolar arc starts at the lower-left start angle, so at 0.5 it reaches the upper-left
    // point but not the upper-right one. A bipolar arc starts at the top, so at 0.5 it covers
    // neither point, at 1.0 it covers the right one and at 0.0 the left one.
    const Case cases[] { { 0.0f, false, false, false }, { 0.5f, false, true, false }, { 1.0f, false, true, true },
                         { 0.5f, true, false, false }, { 1.0f, true, false, true }, { 0.0f, true, true, false } };

    // Matches either the opaque accent colour of the arc or the bare track, which is white (red
    // equal to blue) at alpha 20, give or take 1.
    const auto matches = [] (juce::Colour pixel, bool arc)
    {
        if (arc)
            return pixel == kAccent;
        return std::abs (pixel.getAlpha() - 20) <= 1 && pixel.getRed() == pixel.getBlue();
    };

    for (const auto& c : cases)
    {
        KnobPicture picture (c.position, c.bipolar);
        const auto left = picture.image.getPixelAt (8, 8);
        const auto right = picture.image.getPixelAt (37, 8);
        EXPECT_TRUE (matches (left, c.arcUpperLeft)) << c.position << " " << c.bipolar << " " << left.toString();
        EXPECT_TRUE (matches (right, c.arcUpperRight)) << c.position << " " << c.bipolar << " " << right.toString();
    }
}

TEST (LiquidLook, PopupMenuAndComboBoxFrames)
{
    LiquidLook look;

    auto menu = blank (100, 40);
    {
        juce::Graphics g (menu);
        look.drawPopupMenuBackground (g, 100, 40);
    }
    EXPECT_EQ (menu.getPixelAt (50, 20), kDeep);
    const auto frame = menu.getPixelAt (0, 20);
    // The frame is the accent at alpha 76 laid over the deep background. Only green and red are
    // compared, each within 1.
    const auto expectedFrame = kDeep.overlaidWith (kAccent.withAlpha ((juce::uint8) 76));
    EXPECT_NEAR (frame.getGreen(), expectedFrame.getGreen(), 1);
    EXPECT_NEAR (frame.getRed(), expectedFrame.getRed(), 1);

    juce::ComboBox box;
    box.setBounds (0, 0, 78, 20);
    auto picture = blank (78, 20);
    {
        juce::Graphics g (picture);
        look.drawComboBox (g, 78, 20, true, 0, 0, 78, 20, box);
    }
    // The combo box is drawn with the button pressed. The fill alpha of 13 is the one for a box
    // that is not hovered, so pressing alone does not change it.
    EXPECT_EQ (picture.getPixelAt (30, 10).getAlpha(), 13); // not hovered; pressing changes nothing

    juce::Label label;
    look.positionComboBoxText (box, label);
    // In a 78-pixel box the text starts 8 pixels in and is 56 pixels wide, leaving 14 pixels on
    // the right.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 0, 56, 20));
    EXPECT_TRUE (label.getFont().isBold());
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 10.5f);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 12.5f);
}

TEST (LiquidLook, SliderValueBoxStyle)
{
    LiquidLook look;
    juce::Slider slider;
    // The caller owns the returned label and deletes it through unique_ptr.
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 10.0f);
    EXPECT_FALSE (box->getFont().isBold());
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (box->findColour (juce::Label::textColourId), kText);
}
