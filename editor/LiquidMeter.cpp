/*
 * Paints a peak meter from a level that another thread stores in a shared atomic. Each paint
 * converts the level to a -60..+6 dB position and eases the shown level toward it. It then draws a
 * dark well, the liquid and a faint outline. When caching is on and the target takes direct
 * pixels, the three shapes are kept as edge tables for one transform and size, and rebuilt when
 * either changes. Otherwise it draws the same layers through Graphics, clipping the liquid to the
 * inner shape.
 */
#include "editor/LiquidMeter.h"

#include "editor/DirectPixels.h"
#include "editor/Palette.h"

#include <utility>

namespace
{
const juce::Colour wellColour { 0xff03090d };
const juce::Colour outlineColour = kWhite.withAlpha ((juce::uint8) 26);

// The meter's shapes, as Graphics fills and strokes them.
struct MeterShapes
{
    // The 0.5 inset puts the 1 px outline on pixel centres, and a corner of half the width makes
    // the ends round. For example, a width of 10 gives a width of 9, a corner of 4.5, and an inner
    // corner of 3.
    explicit MeterShapes (juce::Rectangle<int> localBounds)
        : bounds (localBounds.toFloat().reduced (0.5f)), corner (bounds.getWidth() / 2.0f), inner (bounds.reduced (1.5f))
    {
        well.addRoundedRectangle (bounds, corner);
        innerShape.addRoundedRectangle (inner, corner - 1.5f);
    }

    juce::Path outline (float pixelScale) const
    {
        juce::Path stroke;
        // Turns the well into a filled 1 px stroke so it can become an edge table, with the
        // physical pixel scale as the stroke's extra accuracy.
        juce::PathStrokeType (1.0f).createStrokedPath (stroke, well, {}, pixelScale);
        return stroke;
    }

    const juce::Rectangle<float> bounds;
    const float corner;
    const juce::Rectangle<float> inner;
    juce::Path well, innerShape;
};
} // namespace

LiquidMeter::LiquidMeter (const std::atomic<float>& level) : levelSource (&level) {}

void LiquidMeter::paint (juce::Graphics& g)
{
    const MeterShapes meter (getLocalBounds());

    const auto level = levelSource->load (std::memory_order_relaxed);
    // Silence or negative input pins to -60 dB. For example, a level of 0.5 gives about -6 dB, so
    // the target is 53.98 / 66 ≈ 0.82. A level of 2.0 gives about +6 dB, which clamps to 1.
    const auto decibels = level > 0.0f ? juce::jmax (-60.0f, 20.0f * std::log10 (level)) : -60.0f;
    const auto target = juce::jlimit (0.0f, 1.0f, (decibels + 60.0f) / 66.0f);

    // Quick to rise, slow to fall, one step per paint.
    displayLevel += (target - displayLevel) * (target > displayLevel ? 0.6f : 0.15f);

    // The surface turns coral only when the peak goes above 0 dB, that is, when the level is over
    // 1.0.
    const auto surface = (decibels > 0.0f ? kCoral : kAccent).withAlpha ((juce::uint8) 230);
    const auto depth = kTealDeep.withAlpha ((juce::uint8) 102);
    const auto time = timeSeconds();

    // Drawn every tick, so the shapes are kept; they hold for one place in the target, and the
    // renderer cuts a shape at a clip's right edge its own way, so a clip that cuts the meter there
    // draws it plainly.
    if (DirectPixels pixels { g }; cachedDrawing && pixels)
    {
        const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto toTarget = pixels.transform();

        // A moved target, a resize or the first paint makes the kept tables wrong, so all three
        // are built again together.
        if (! shapes.has_value() || shapes->transform != toTarget || shapes->bounds != getLocalBounds())
        {
            // Every table is built within the meter's whole area in target pixels, not the current
            // clip, so later paints with other clips can reuse it.
            const auto area = getLocalBounds().toFloat().transformedBy (toTarget).getSmallestIntegerContainer();
            shapes = Shapes { toTarget, getLocalBounds(), juce::EdgeTable (area, meter.well, toTarget),
                              juce::EdgeTable (area, meter.innerShape, toTarget),
                              juce::EdgeTable (area, meter.outline (pixelScale), toTarget) };
        }

        if (shapes->well.getMaximumBounds().getRight() <= pixels.clipBounds().getRight())
        {
            pixels.fillEdgeTable (std::as_const (shapes->well), RowColours (wellColour));

            drawLiquid (pixels, shapes->inner, toTarget, meter.inner, displayLevel, time, 0.5f, surface, depth, 1.0f);

            pixels.fillEdgeTable (std::as_const (shapes->outline), RowColours (outlineColour));
            // Returning here skips the Graphics drawing below, so the meter is drawn only once.
            return;
        }
    }

    g.setColour (wellColour);
    g.fillRoundedRectangle (meter.bounds, meter.corner);

    {
        juce::Graphics::ScopedSaveState saved (g);
        // drawLiquid draws 2 px past the area's sides and bottom without clipping, so without this
        // clip the liquid would cover the well's rounded ends.
        g.reduceClipRegion (meter.innerShape);
        drawLiquid (g, meter.inner, displayLevel, time, 0.5f, surface, depth, 1.0f);
    }

    g.setColour (outlineColour);
    g.drawRoundedRectangle (meter.bounds, meter.corner, 1.0f);
}
