/*
 * Checks the shared palette helpers: how float alphas become bytes, the noiseHash formula and its
 * range, the clock's range, makeFont, and the drawLiquid and drawGlassPanel painters. Pixels are
 * read back from cleared software images.
 */
#include <gtest/gtest.h>

#include "editor/Palette.h"

namespace
{
juce::Image blankImage (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

// True only if every pixel still has alpha 0.
bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}
} // namespace

TEST (Palette, FloatAlphasRoundHalfToEven)
{
    // Alpha times 255, rounded half to even. For example, 0.3 gives 76.5, which rounds to 76
    // rather than 77; 0.09 gives 22.95, which rounds to 23.
    const std::pair<float, int> cases[] { { 0.3f, 76 }, { 0.09f, 23 }, { 0.05f, 13 }, { 0.28f, 71 },
                                          { 0.16f, 41 }, { 0.08f, 20 }, { 0.04f, 10 }, { 0.0f, 0 },
                                          { 1.0f, 255 } };

    for (auto [alpha, byte] : cases)
        EXPECT_EQ (kWhite.withAlpha (alpha).getAlpha(), byte) << alpha;

    EXPECT_EQ (kAccent.withMultipliedAlpha (0.45f).getAlpha(), 115);
}

TEST (Palette, NoiseHashIsAFixedValueInUnitRange)
{
    // sin(0) is 0, so the hash of 0 is exactly 0.
    EXPECT_EQ (noiseHash (0.0f), 0.0f);

    for (int i = -500; i < 500; ++i)
    {
        const auto x = (float) i * 0.37f;
        const auto v = noiseHash (x);
        EXPECT_GE (v, 0.0f) << x;
        EXPECT_LT (v, 1.0f) << x;
        EXPECT_EQ (v, noiseHash (x));
    }

    // Reference from the formula: fract (sinf (x * 12.9898f) * 43758.5453f).
    const auto expected = [] (float x) { const auto v = std::sin (x * 12.9898f) * 43758.546875f; return v - std::floor (v); };
    for (float x : { 1.0f, 2.0f, 9.0f, 13.5f, 43.0f })
        EXPECT_FLOAT_EQ (noiseHash (x), expected (x));

    // Neighbouring inputs must give clearly different values, so the hash does not vary smoothly.
    EXPECT_GT (std::abs (noiseHash (1.0f) - noiseHash (2.0f)), 0.05f);
}

TEST (Palette, ClockStaysInItsRange)
{
    const auto t = timeSeconds();
    EXPECT_GE (t, 0.0f);
    EXPECT_LT (t, 100000.0f);
}

TEST (Palette, MakeFontUsesTheDefaultTypeface)
{
    // Arguments are height, bold and extra kerning. The typeface must be the default sans-serif
    // one.
    const auto plain = makeFont (10.0f, false, 0.0f);
    EXPECT_FLOAT_EQ (plain.getHeight(), 10.0f);
    EXPECT_FALSE (plain.isBold());
    EXPECT_FLOAT_EQ (plain.getExtraKerningFactor(), 0.0f);
    EXPECT_EQ (plain.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    const auto caption = makeFont (8.8f, true, 0.12f);
    EXPECT_FLOAT_EQ (caption.getHeight(), 8.8f);
    EXPECT_TRUE (caption.isBold());
    EXPECT_FLOAT_EQ (caption.getExtraKerningFactor(), 0.12f);
}

TEST (Palette, LiquidBelowTheThresholdDrawsNothing)
{
    // A level of 0, a level of 0.001 and a negative level all draw nothing. Level 0.0011, just
    // above 0.001, draws something.
    for (float level : { 0.0f, 0.001f, -1.0f })
    {
        auto image = blankImage (40, 40);
        juce::Graphics g (image);
        drawLiquid (g, { 5.0f, 5.0f, 30.0f, 30.0f }, level, 1.0f, 0.0f, kAccent, kTealDeep, 3.0f);
        EXPECT_TRUE (isBlank (image)) << level;
    }

    auto image = blankImage (40, 40);
    {
        juce::Graphics g (image);
        drawLiquid (g, { 5.0f, 5.0f, 30.0f, 30.0f }, 0.0011f, 1.0f, 0.0f, kAccent, kTealDeep, 0.0f);
    }
    EXPECT_FALSE (isBlank (image));
}

TEST (Palette, LiquidLayersBlendAndOverhangTheArea)
{
    // Flat surface (amplitude 0) at half height, one translucent colour: below the surface both
    // layers overlap (alpha 100, then 45 over it), above it nothing is drawn.
    auto image = blankImage (60, 60);
    {
        juce::Graphics g (image);
        const auto colour = kWhite.withAlpha ((juce::uint8) 100);
        // The area spans 10 to 50 on both axes, so half height is y = 30. Below it the two layers
        // combine as 100 + 45 x 155 / 255, about 127.
        drawLiquid (g, { 10.0f, 10.0f, 40.0f, 40.0f }, 0.5f, 3.0f, 0.0f, colour, colour, 0.0f);
    }

    EXPECT_EQ (image.getPixelAt (30, 20).getAlpha(), 0);
    EXPECT_NEAR (image.getPixelAt (30, 40).getAlpha(), 100 + 45 * 155 / 255, 2);
    EXPECT_GT (image.getPixelAt (9, 51).getAlpha(), 0);  // 2 px past the left and bottom edges
    EXPECT_GT (image.getPixelAt (50, 51).getAlpha(), 0); // and past the right edge
    // x 53 is 3 pixels past the right edge at 50, beyond the 2-pixel overhang, so nothing is drawn
    // there.
    EXPECT_EQ (image.getPixelAt (53, 40).getAlpha(), 0);
}

TEST (Palette, GlassPanelLayers)
{
    // An RGB image starts black, so 9 red there means white at alpha 9 over black.
    auto image = juce::Image (juce::Image::RGB, 100, 100, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        drawGlassPanel (g, { 10.0f, 10.0f, 80.0f, 80.0f }, 8.0f);
    }

    // Body alone (alpha 9 of white over black) where the sheen has faded out.
    EXPECT_EQ (image.getPixelAt (50, 70).getRed(), 9);
    // Sheen strongest at the top, gone 40 px lower.
    EXPECT_GT (image.getPixelAt (50, 12).getRed(), image.getPixelAt (50, 45).getRed());
    // Outside the panel nothing is drawn.
    EXPECT_EQ (image.getPixelAt (5, 5).getRed(), 0);
}
