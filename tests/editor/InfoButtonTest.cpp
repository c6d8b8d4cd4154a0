/*
 * Checks the info button's fixed name, text, tooltip and accessible title, and how paintButton
 * draws its ring and letter for each hover and press state. Painting goes straight into a cleared
 * software image, so pixel alphas can be read without a window.
 */
#include <gtest/gtest.h>

#include "editor/InfoButton.h"

namespace
{
// The image starts fully transparent, so any pixel the button does not draw keeps alpha 0.
juce::Image paintButton (InfoButton& button, bool over, bool down)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    button.paintButton (g, over, down);
    return image;
}
} // namespace

TEST (InfoButton, NameTooltipAndAccessibleTitle)
{
    InfoButton button ("Vossmere");
    EXPECT_EQ (button.getName(), "infos");
    EXPECT_EQ (button.getButtonText(), "infos");
    EXPECT_EQ (button.getTooltip(), juce::String::fromUTF8 ("À propos : licence, code source, confidentialité"));
    EXPECT_EQ (button.getTitle(), juce::String::fromUTF8 ("À propos de Vossmere"));
}

TEST (InfoButton, RingAndLetterFollowHoverAndPress)
{
    InfoButton button ("Vossmere");
    button.setSize (20, 20);

    // Between the dot and the stem only the circle's fill shows; the stem carries the outline colour.
    struct Case { bool over, down; int fill, stem; };
    // Each case gives the expected alpha of the circle's fill at (10, 8) and of the stem at (10,
    // 12). The dot at (10, 6) is checked against the stem's alpha with a wider tolerance.
    const Case cases[] { { false, false, 15, 137 }, { true, false, 46, 221 }, { true, true, 76, 226 },
                         { false, true, 76, 167 } };

    for (const auto& c : cases)
    {
        const auto image = paintButton (button, c.over, c.down);
        EXPECT_EQ (image.getPixelAt (10, 8).getAlpha(), c.fill) << c.over << c.down;
        EXPECT_NEAR (image.getPixelAt (10, 12).getAlpha(), c.stem, 4) << c.over << c.down;
        EXPECT_NEAR (image.getPixelAt (10, 6).getAlpha(), c.stem, 30) << c.over << c.down;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        // The ring's top and bottom edges must match within 1, so the ring stays centred
        // vertically.
        EXPECT_NEAR (image.getPixelAt (10, 17).getAlpha(), image.getPixelAt (10, 2).getAlpha(), 1);
    }

    // At 2 x 2 pixels the button must draw nothing, even when hovered and pressed.
    button.setSize (2, 2);
    const auto tiny = paintButton (button, true, true);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ (tiny.getPixelAt (x, y).getAlpha(), 0);
}
