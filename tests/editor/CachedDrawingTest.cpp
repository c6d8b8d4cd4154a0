#include <gtest/gtest.h>

#include "editor/EditorBackground.h"
#include "editor/VossmereAudioProcessorEditor.h"
#include "tests/editor/EditorProbe.h"

#include <functional>

namespace
{
struct Difference
{
    int largest = 0;
    juce::Point<int> where;
};

// The largest difference of any channel, alpha included, over all pixels.
Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference result;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto* pa = da.getPixelPointer (x, y);
            const auto* pb = db.getPixelPointer (x, y);

            for (int c = 0; c < 4; ++c)
                if (const auto d = std::abs ((int) pa[c] - (int) pb[c]); d > result.largest)
                    result = { d, { x, y } };
        }

    return result;
}

// The background alone, at the editor's size and with its glass panels.
const juce::Rectangle<int> editorBounds (0, 0, 892, 292);
const EditorBackground::Panels editorPanels { { { 10, 74, 64, 208 }, { 510, 74, 300, 208 }, { 818, 74, 64, 208 } } };

// What `draw` paints at a display scale into a new image of the editor's size, in `format` pixels.
juce::Image paintBackground (float scale, juce::Image::PixelFormat format, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (format, juce::roundToInt (892 * scale), juce::roundToInt (292 * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

class CachedDrawingTest : public testing::Test
{
protected:
    CachedDrawingTest()
    {
        // Levels that fill the meters and bubbles that rise fast; REV lit, like the PNG tool.
        processor.inputLevel = 0.3f;
        processor.outputLevel = 1.2f;
        processor.apvts.getParameter ("reverse")->setValueNotifyingHost (1.0f);
    }

    // The same moment drawn both ways. The meters step their smoothing at every paint, so they are
    // first let settle at a steady level.
    Difference paintBothWays (float time, float scale)
    {
        clock.set (time);
        editor.timerCallback();
        const auto cached = probe::paint (editor, scale);

        editor.setCachedDrawing (false);
        const auto reference = probe::paint (editor, scale);
        editor.setCachedDrawing (true);

        return compare (cached, reference);
    }

    // A window repaints parts of itself through images of their own size, so the cached drawing
    // meets the same knob at other places in the target from frame to frame.
    Difference paintAreaBothWays (float time, juce::Rectangle<int> area, float scale)
    {
        clock.set (time);
        editor.timerCallback();
        const auto cached = probe::paintArea (editor, area, scale);

        editor.setCachedDrawing (false);
        const auto reference = probe::paintArea (editor, area, scale);
        editor.setCachedDrawing (true);

        return compare (cached, reference);
    }

    void settle (float time)
    {
        clock.set (time);

        for (int i = 0; i < 40; ++i)
        {
            editor.timerCallback();
            probe::paint (editor);
        }
    }

    VossmereAudioProcessor processor;
    VossmereAudioProcessorEditor editor { processor };
    probe::PinnedClock clock { 0.0f };
};
} // namespace

// Frames one tick apart, the glow moving by several of its steps (it sways fastest around t = 0 and
// t = 44.9 s), a long jump, and the clock's wrap at 100000 s.
TEST_F (CachedDrawingTest, EveryFrameMatchesTheReferenceDrawing)
{
    const float times[] { 44.0f, 44.033f, 44.066f, 44.5f, 45.0f, 45.6f, 46.0f, 47.3f, 60.0f, 1234.5f,
                          99999.94f, 99999.97f, 0.0f, 0.033f, 0.4f };

    for (const auto scale : { 1.0f, 2.0f })
    {
        settle (times[0]);

        for (const auto time : times)
        {
            const auto difference = paintBothWays (time, scale);
            EXPECT_LE (difference.largest, 2) << "t " << time << ", scale " << scale << ", at "
                                              << difference.where.toString();
        }
    }
}

// Display scales such as 125 % put the editor's pixels between the target's: nothing kept in device
// pixels may come back resampled.
TEST_F (CachedDrawingTest, FractionalScalesMatchTheReferenceDrawing)
{
    settle (44.0f);

    for (const auto scale : { 1.25f, 1.5f, 1.75f })
        for (const auto time : { 44.5f, 44.533f })
        {
            const auto difference = paintBothWays (time, scale);
            EXPECT_LE (difference.largest, 2) << "t " << time << ", scale " << scale << ", at "
                                              << difference.where.toString();
        }

    const auto difference = paintAreaBothWays (45.0f, { 500, 90, 110, 120 }, 1.25f);
    EXPECT_LE (difference.largest, 2) << "area at 1.25x, at " << difference.where.toString();
}

TEST_F (CachedDrawingTest, EveryPageMatchesTheReferenceDrawing)
{
    for (int tab = 0; tab < 3; ++tab)
    {
        probe::clickTab (editor, tab);
        settle (300.0f);

        for (const auto time : { 300.0f, 300.033f, 310.0f })
        {
            const auto difference = paintBothWays (time, 1.0f);
            EXPECT_LE (difference.largest, 2) << "tab " << tab << ", t " << time << ", at "
                                              << difference.where.toString();
        }
    }
}

// The rows the waves sway in, as a tick repaints them, and areas whose top left cuts through knobs
// and meters, after whole-window frames. (Each area runs to the window's right edge: the renderer
// cuts a shape at the right edge of a clip a little differently from the same shape drawn whole,
// which the cached layers are.)
TEST_F (CachedDrawingTest, PartsOfTheWindowMatchTheReferenceDrawing)
{
    const juce::Rectangle<int> areas[] { { 0, 96, 892, 186 }, { 517, 101, 375, 73 }, { 3, 150, 889, 131 },
                                         { 800, 177, 92, 90 } };

    for (const auto scale : { 1.0f, 2.0f })
    {
        settle (44.0f);
        probe::paint (editor, scale);

        for (const auto& area : areas)
            for (const auto time : { 44.033f, 47.3f })
            {
                const auto difference = paintAreaBothWays (time, area, scale);
                EXPECT_LE (difference.largest, 2) << "area " << area.toString() << ", t " << time << ", scale "
                                                  << scale << ", at " << difference.where.toString();
            }
    }
}

// A tick repaints only what the background says has changed since its last paint (with the
// children that animate). Whatever lies outside that area must be the same in both frames.
TEST (EditorBackgroundRepaint, NothingChangesOutsideTheChangedArea)
{
    const auto& bounds = editorBounds;
    probe::PinnedClock clock (0.0f);

    for (const auto scale : { 1.0f, 2.0f })
    {
        EditorBackground background;

        const auto paintAt = [&] (float time)
        {
            clock.set (time);
            return paintBackground (scale, juce::Image::ARGB,
                                    [&] (juce::Graphics& g) { background.paint (g, bounds, editorPanels, time); });
        };

        // Ticks apart, a tick late, and across a step of the glow (it sways fastest near t = 44.9 s).
        const std::pair<float, float> frames[] { { 44.0f, 44.033f }, { 44.033f, 44.1f }, { 50.0f, 50.033f },
                                                 { 44.8f, 45.6f }, { 1234.5f, 1234.533f } };

        for (const auto& [from, to] : frames)
        {
            const auto before = paintAt (from);
            const auto changed = background.changedSinceLastPaint (bounds, to);
            const auto after = paintAt (to);

            int outside = 0;

            for (int y = 0; y < after.getHeight(); ++y)
                for (int x = 0; x < after.getWidth(); ++x)
                    if (! changed.containsPoint ({ (int) ((float) x / scale), (int) ((float) y / scale) })
                        && before.getPixelAt (x, y) != after.getPixelAt (x, y))
                        ++outside;

            EXPECT_EQ (outside, 0) << "from " << from << " to " << to << ", scale " << scale;
        }
    }
}

// Where the target's pixels cannot be blended into directly (Windows may give an opaque window three
// bytes a pixel), the background draws everything through Graphics: still the reference picture.
TEST (EditorBackgroundFallback, ThreeBytePixelsGiveTheReferencePicture)
{
    probe::PinnedClock clock (0.0f);

    for (const auto scale : { 1.0f, 2.0f })
    {
        EditorBackground background;

        for (const auto time : { 44.0f, 44.033f, 1234.5f })
        {
            clock.set (time);
            const auto cached = paintBackground (scale, juce::Image::RGB, [&] (juce::Graphics& g)
            {
                background.paint (g, editorBounds, editorPanels, time);
            });
            const auto reference = paintBackground (scale, juce::Image::RGB, [&] (juce::Graphics& g)
            {
                EditorBackground::paintReference (g, editorBounds, editorPanels, time);
            });

            const auto difference = compare (cached.convertedToFormat (juce::Image::ARGB),
                                             reference.convertedToFormat (juce::Image::ARGB));
            EXPECT_LE (difference.largest, 2) << "t " << time << ", scale " << scale << ", at " << difference.where.toString();
        }
    }
}

