/*
 * Checks DirectPixels against juce::Graphics by painting the same thing both ways onto two
 * identical canvases, with the same scale, origin and clip, and requiring every pixel to match
 * exactly. The canvases are either ordinary ARGB images or PaddedRgbPixels, which hands the
 * renderer RGB pixels four bytes apart. Fill cases are gathered into a table of Case entries and
 * then run over both kinds of canvas. Image put-backs are checked over every combination of source
 * format, opacity, scale, clip and placement. Two further tests cover what DirectPixels must
 * refuse: drawings it reports it cannot match leave the image untouched, and a packed three-byte
 * target gives a false DirectPixels.
 */
#include <gtest/gtest.h>

#include "editor/DirectPixels.h"

#include <functional>

namespace
{
// RGB pixels padded to four bytes, as Windows keeps an opaque window's image.
class PaddedRgbPixels : public juce::ImagePixelData
{
public:
    // The buffer is zero-filled, four bytes for every pixel; at 120 by 90 that is 43200 bytes.
    PaddedRgbPixels (int w, int h) : ImagePixelData (juce::Image::RGB, w, h)
    {
        pixels.allocate ((size_t) (w * h * 4), true);
    }

    // The renderer is built over an Image that wraps this data, so everything it draws goes
    // through initialiseBitmapData into the padded buffer.
    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    // Pixel (x, y) sits at 4 * (x + y * width) bytes; at width 120, pixel (2, 1) is at byte 488.
    // The size is what remains from there to the end of the buffer. Keeping the RGB format with a
    // four-byte stride is what makes this target differ from a packed RGB image.
    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        const auto offset = (size_t) (4 * (x + y * width));
        bitmap.data = pixels + offset;
        bitmap.size = (size_t) (4 * width * height) - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = 4 * width;
        bitmap.pixelStride = 4;

        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    // Every byte, padding included, is copied into a new object of the same kind, so a copy is
    // still a padded target.
    Ptr clone() override
    {
        auto* copy = new PaddedRgbPixels (width, height);
        std::memcpy (copy->pixels, pixels, (size_t) (4 * width * height));
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    // Rows are stored top to bottom with no gap between them, so lineStride is exactly four times
    // the width.
    juce::HeapBlock<juce::uint8> pixels;
};

// An uneven picture to blend over, so that every rounding of the blend shows; translucent where the
// target keeps alpha.
juce::Image makeCanvas (bool paddedRgb)
{
    // Both kinds of canvas are 120 by 90, so samePixels can compare them index for index.
    juce::Image image = paddedRgb ? juce::Image (new PaddedRgbPixels (120, 90))
                                  : juce::Image (juce::Image::ARGB, 120, 90, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff08202b), 0.0f, 0.0f,
                                             juce::Colour (0x8040e0d0), 120.0f, 90.0f, false));
    g.fillAll();
    return image;
}

// The shape starts at x = -4, so at scale 1 with origin (3, 2) it reaches past the canvas's left
// edge. Its top is sampled every 8 units from -4 to 68. The separate ellipse has fractional
// corners, so its edges fall inside pixels.
juce::Path wave()
{
    juce::Path p;
    p.startNewSubPath (-4.0f, 80.0f);

    for (float x = -4.0f; x <= 70.0f; x += 8.0f)
        p.lineTo (x, 20.0f + 9.0f * std::sin (0.11f * x) + 2.5f * std::sin (0.37f * x + 1.0f));

    p.lineTo (70.0f, 80.0f);
    p.closeSubPath();
    p.addEllipse (40.3f, 5.7f, 11.2f, 7.9f);
    return p;
}

// The 14 bars step 4.1 right and 5.77 down; their heights cycle through 0.4, 5.3, 10.2, 15.1 and
// 20.0 as i % 5 runs from 0 to 4. Next comes a 0.6 by 0.3 speck. The last bar runs from y = 70 to
// 100, past the bottom of the 90-pixel canvas.
std::vector<juce::Rectangle<float>> thinRectangles()
{
    std::vector<juce::Rectangle<float>> result;

    for (int i = 0; i < 14; ++i)
        result.push_back ({ 1.7f + 4.1f * (float) i, 3.3f + 5.77f * (float) i, 2.625f, 0.4f + 4.9f * (float) (i % 5) });

    result.push_back ({ 60.2f, 40.1f, 0.6f, 0.3f });
    result.push_back ({ 50.9f, 70.0f, 2.625f, 30.0f });
    return result;
}

// Each Case is one drawing done two ways. clip is applied to each Graphics before its drawing, so
// both sides see the same clip region.
struct Case
{
    const char* name;
    float scale;
    std::function<void (juce::Graphics&)> clip;
    std::function<void (juce::Graphics&)> fillThroughGraphics;
    std::function<void (DirectPixels&, const juce::AffineTransform&)> fillDirectly;
};

// No clip, a list of rectangles, and a shaped clip (an edge table).
std::vector<std::function<void (juce::Graphics&)>> clips()
{
    const auto rectangles = [] (juce::Graphics& g)
    {
        juce::RectangleList<int> area ({ 3, 4, 50, 30 });
        area.add ({ 30, 40, 31, 9 });
        area.add ({ 0, 60, 17, 5 });
        g.reduceClipRegion (area);
    };
    const auto shaped = [] (juce::Graphics& g)
    {
        juce::Path round;
        round.addEllipse (5.5f, 3.25f, 50.0f, 60.0f);
        g.reduceClipRegion (round);
    };

    // The first entry does nothing and leaves the whole canvas as the clip.
    return { [] (juce::Graphics&) {}, rectangles, shaped };
}

// Scans row by row and stops at the first mismatch, writing its position and both colours into
// where. b is assumed to be at least as large as a.
bool samePixels (const juce::Image& a, const juce::Image& b, juce::String& where)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                where << x << ", " << y << ": " << a.getPixelAt (x, y).toDisplayString (true) << " against "
                      << b.getPixelAt (x, y).toDisplayString (true);
                return false;
            }

    return true;
}
} // namespace

// Fills through the renderer's pixels must give exactly the pixels the renderer gives: same edge
// tables, same clip, same arithmetic, for solid colours and gradients, at 1x and HiDPI scales,
// through rectangle and shaped clips.
TEST (DirectPixels, FillsGiveTheRenderersPixels)
{
    // A vertical gradient, since both points share x = 0, running between two nearly transparent
    // colours from y = 11.5 to 84; this makes every rounding of the blend visible.
    const juce::ColourGradient gradient (juce::Colour (0x0b2fd5c0), 0.0f, 11.5f, juce::Colour (0x00013040), 0.0f, 84.0f, false);
    const juce::Colour translucent (0x5affffff), opaque (0xff2fd5c0);

    std::vector<Case> cases;

    // The 1.5 scale puts shape edges between device pixels in a way the whole scales do not.
    for (const float scale : { 1.0f, 2.0f, 1.5f })
    {
        for (const auto& clip : clips())
        {
            cases.push_back ({ "path, gradient", scale, clip,
                               [&] (juce::Graphics& g) { g.setGradientFill (gradient); g.fillPath (wave()); },
                               [&] (DirectPixels& d, const juce::AffineTransform& t) { d.fillPath (wave(), RowColours (gradient, t)); } });
            cases.push_back ({ "path, translucent colour", scale, clip,
                               [&] (juce::Graphics& g) { g.setColour (translucent); g.fillPath (wave()); },
                               [&] (DirectPixels& d, const juce::AffineTransform&) { d.fillPath (wave(), RowColours (translucent)); } });
            cases.push_back ({ "path, opaque colour", scale, clip,
                               [&] (juce::Graphics& g) { g.setColour (opaque); g.fillPath (wave()); },
                               [&] (DirectPixels& d, const juce::AffineTransform&) { d.fillPath (wave(), RowColours (opaque)); } });
            // The edge table is built once, in device space, from the clip bounds and the device
            // transform, and is then filled on its own. This is the path where a caller keeps a
            // shape's edge table between paints.
            cases.push_back ({ "kept edge table, translucent colour", scale, clip,
                               [&] (juce::Graphics& g) { g.setColour (translucent); g.fillPath (wave()); },
                               [&] (DirectPixels& d, const juce::AffineTransform& t)
                               {
                                   const juce::EdgeTable kept (d.clipBounds(), wave(), t);
                                   d.fillEdgeTable (kept, RowColours (translucent));
                               } });
            cases.push_back ({ "rectangle, gradient", scale, clip,
                               [&] (juce::Graphics& g) { g.setGradientFill (gradient); g.fillRect (6.3f, 2.5f, 41.2f, 50.75f); },
                               [&] (DirectPixels& d, const juce::AffineTransform& t)
                               { EXPECT_TRUE (d.fillRect ({ 6.3f, 2.5f, 41.2f, 50.75f }, RowColours (gradient, t))); } });
            // Bars: narrower than a few pixels, some within one row, some reaching past the clip.
            cases.push_back ({ "thin rectangles, gradient", scale, clip,
                               [&] (juce::Graphics& g)
                               {
                                   for (const auto& r : thinRectangles())
                                   {
                                       g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x8c4be3d6), r.getY(), juce::Colour (0x054be3d6), r.getBottom()));
                                       g.fillRect (r);
                                   }
                               },
                               [&] (DirectPixels& d, const juce::AffineTransform& t)
                               {
                                   for (const auto& r : thinRectangles())
                                       EXPECT_TRUE (d.fillRect (r, RowColours (juce::ColourGradient::vertical (juce::Colour (0x8c4be3d6), r.getY(), juce::Colour (0x054be3d6), r.getBottom()), t)));
                               } });
            if (scale != 1.5f) // whole pixels only at whole scales
            {
                cases.push_back ({ "whole-pixel rectangle, colour", scale, clip,
                               [&] (juce::Graphics& g) { g.setColour (translucent); g.fillRect (juce::Rectangle<int> (4, 2, 40, 60)); },
                               [&] (DirectPixels& d, const juce::AffineTransform&)
                               { EXPECT_TRUE (d.fillRect ({ 4.0f, 2.0f, 40.0f, 60.0f }, RowColours (translucent))); } });
                cases.push_back ({ "whole-pixel rectangle, gradient", scale, clip,
                               [&] (juce::Graphics& g) { g.setGradientFill (gradient); g.fillRect (juce::Rectangle<int> (4, 2, 40, 60)); },
                               [&] (DirectPixels& d, const juce::AffineTransform& t)
                               { EXPECT_TRUE (d.fillRect ({ 4.0f, 2.0f, 40.0f, 60.0f }, RowColours (gradient, t))); } });
            }
        }
    }

    // Every case runs on both an ARGB canvas and a padded RGB canvas.
    for (const bool paddedRgb : { false, true })
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (c.scale) + "x" + (paddedRgb ? ", RGB target" : ""));
        auto expected = makeCanvas (paddedRgb), actual = makeCanvas (paddedRgb);

        {
            juce::Graphics g (expected);
            // The origin is set after the scale, so it is in scaled units: at 2x, (3, 2) moves the
            // drawing by 6 and 4 device pixels.
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setOrigin (3, 2);
            c.clip (g);
            c.fillThroughGraphics (g);
        }
        {
            juce::Graphics g (actual);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setOrigin (3, 2);
            c.clip (g);
            // DirectPixels is built only after the clip is applied, so it picks up the final clip
            // and transform. A failed ASSERT_TRUE here ends the whole test, not just this case.
            DirectPixels direct (g);
            ASSERT_TRUE (direct);
            // Gradient fills are given direct.transform(), the device transform, so gradient
            // positions map exactly as Graphics maps them.
            c.fillDirectly (direct, direct.transform());
        }

        juce::String where;
        EXPECT_TRUE (samePixels (expected, actual, where)) << where.toStdString();
    }
}

// A picture kept in device pixels and put back one to one: every source alpha from clear to opaque
// over the translucent canvas, ARGB and RGB, into ARGB and padded RGB targets, at 1x and HiDPI,
// through rectangle and shaped clips, and partly off the target; and an opaque picture said to be so.
TEST (DirectPixels, ImagesPutBackOneToOneGiveTheRenderersPixels)
{
    // A non-opaque picture starts from a gradient that is fully clear at the left and opaque at
    // the right, so every source alpha appears along a row. A translucent ellipse and seven opaque
    // bottom rows are then drawn over it.
    const auto picture = [] (juce::Image::PixelFormat format, bool opaque)
    {
        juce::Image image (format, 70, 45, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (opaque ? 0xff2fd5c0 : 0x00ffffff), 0.0f, 0.0f,
                                                 juce::Colour (0xffff8a65), 70.0f, 0.0f, false));
        g.fillAll();

        if (opaque)
            return image;

        g.setColour (juce::Colour (0x9a1a7f99));
        g.fillEllipse (10.3f, 6.1f, 40.0f, 30.0f);
        g.setColour (juce::Colour (0xff08202b)); // opaque rows, which are copied
        g.fillRect (0, 38, 70, 7);
        return image;
    };

    for (const bool opaque : { false, true })
    for (const bool paddedRgb : { false, true })
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const float scale : { 1.0f, 2.0f })
                for (const auto& clip : clips())
                    for (const auto at : { juce::Point<int> (7, 9), juce::Point<int> (-20, 60) })
                    {
                        SCOPED_TRACE (juce::String (opaque ? "opaque " : "") + (format == juce::Image::ARGB ? "ARGB" : "RGB") + " at "
                                      + juce::String (scale) + "x, placed at " + at.toString() + (paddedRgb ? ", RGB target" : ""));
                        const auto image = picture (format, opaque);
                        // Scaling the placement by 1 / scale cancels the Graphics scale, so the
                        // image lands one to one on device pixels. At 2x, for example, (7, 9)
                        // becomes (3.5, 4.5) in user units and maps back to (7, 9) plus the
                        // origin's (6, 4). The point (-20, 60) places the picture partly off the
                        // target.
                        const auto placement = juce::AffineTransform::translation ((float) at.x, (float) at.y).scaled (1.0f / scale);
                        auto expected = makeCanvas (paddedRgb), actual = makeCanvas (paddedRgb);

                        {
                            juce::Graphics g (expected);
                            g.addTransform (juce::AffineTransform::scale (scale));
                            g.setOrigin (3, 2);
                            clip (g);
                            // drawImageTransformed draws at the opacity of the current colour, so
                            // an opaque colour keeps the image at full strength.
                            g.setColour (juce::Colours::black);
                            g.drawImageTransformed (image, placement);
                        }
                        {
                            juce::Graphics g (actual);
                            g.addTransform (juce::AffineTransform::scale (scale));
                            g.setOrigin (3, 2);
                            clip (g);
                            DirectPixels direct (g);
                            ASSERT_TRUE (direct);
                            // The third argument tells DirectPixels the picture is opaque; that is
                            // only true for the pictures built with opaque set.
                            EXPECT_TRUE (direct.drawImage (image, placement, opaque));
                        }

                        juce::String where;
                        EXPECT_TRUE (samePixels (expected, actual, where)) << where.toStdString();
                    }
}

// A solid rectangle off whole pixels, an image that would be resampled: the renderer has ways of
// its own there, so nothing is drawn and the caller draws through g.
TEST (DirectPixels, WhatItCannotMatchIsLeftToTheCaller)
{
    auto image = makeCanvas (false);
    const auto before = image.createCopy();
    juce::Graphics g (image);
    DirectPixels direct (g);

    ASSERT_TRUE (direct);
    // Here there is no transform, so x = 2.5 and height 1.5 leave the rectangle off whole pixels.
    EXPECT_FALSE (direct.fillRect ({ 2.5f, 3.0f, 10.0f, 1.5f }, RowColours (juce::Colours::white)));
    // A half-pixel offset or a half scale would need the image resampled, so each call must return
    // false and draw nothing.
    EXPECT_FALSE (direct.drawImage (makeCanvas (false), juce::AffineTransform::translation (0.5f, 1.0f)));
    EXPECT_FALSE (direct.drawImage (makeCanvas (false), juce::AffineTransform::scale (0.5f)));

    juce::String where;
    // before was copied before any attempt, so a single changed pixel would show that a refused
    // call still drew.
    EXPECT_TRUE (samePixels (before, image, where)) << where.toStdString();
}

TEST (DirectPixels, OnlyForFourBytePixels)
{
    // A software RGB image packs three bytes per pixel, unlike PaddedRgbPixels, so DirectPixels is
    // expected to convert to false here.
    juce::Image packedRgb (juce::Image::RGB, 20, 20, true, juce::SoftwareImageType());
    juce::Graphics g (packedRgb);
    EXPECT_FALSE (DirectPixels (g));
}

