/*
 * Provides the editor's shared fonts, animation clock, glass panels and liquid drawing. The clock
 * normally runs from the high-resolution counter but can be pinned through an atomic. The liquid
 * is two wave layers described by a constant table. liquidLayerPath and liquidLayerFill give one
 * layer's outline and gradient. Both drawLiquid overloads paint layer 0 and then layer 1 with
 * them: one fills through Graphics, the other builds edge tables clipped to the caller's shape and
 * blends them straight into the target.
 */
#include "editor/Palette.h"

#include "editor/DirectPixels.h"

#include <atomic>
#include <cmath>

namespace
{
// -1 means running. Any value of 0 or more freezes the clock at that time. Only this one value is
// shared, so relaxed ordering is enough.
std::atomic<float> pinnedTime { -1.0f };
} // namespace

juce::Font makeFont (float height, bool bold, float extraKerning)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain)
        .withExtraKerningFactor (extraKerning);
}

float timeSeconds()
{
    if (const auto pinned = pinnedTime.load (std::memory_order_relaxed); pinned >= 0.0f)
        return pinned;

    // The counter is scaled to seconds in double and wrapped before the cast to float, so the
    // float keeps fine steps.
    return (float) std::fmod (juce::Time::getMillisecondCounterHiRes() * 0.001, 100000.0);
}

void pinAnimationClock (float seconds)
{
    pinnedTime.store (seconds, std::memory_order_relaxed);
}

void drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    g.setColour (kWhite.withAlpha ((juce::uint8) 9));
    g.fillRoundedRectangle (area, cornerSize);

    g.setGradientFill (glassSheen (area));
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (kWhite.withAlpha ((juce::uint8) 20));
    g.drawRoundedRectangle (area.reduced (0.5f), cornerSize, 1.0f);
}

juce::ColourGradient glassSheen (juce::Rectangle<float> area)
{
    // Both points share x = 0, so the gradient changes only vertically.
    return { kWhite.withAlpha ((juce::uint8) 10), 0.0f, area.getY(),
             juce::Colours::transparentWhite, 0.0f, area.getY() + 40.0f, false };
}

namespace
{
struct LiquidLayer
{
    float waveNumber, speed, alpha;
};

// For each layer: wave number per pixel, phase speed in radians per second, and an alpha
// multiplier. The second layer drifts the other way at under half the opacity.
constexpr LiquidLayer liquidLayers[] { { 0.21f, 3.1f, 1.0f }, { 0.29f, -2.3f, 0.45f } };
} // namespace

juce::Path liquidLayerPath (juce::Rectangle<float> area, float level, float time, float phase, float amplitude,
                            int layer)
{
    const auto& shape = liquidLayers[layer];
    const auto bottom = area.getY() + area.getHeight();
    // For example, an area from y 0 to 40 at level 0.5 gives a surface at y 20.
    const auto surfaceY = bottom - area.getHeight() * level;
    const auto x0 = area.getX() - 2.0f;
    const auto xEnd = area.getX() + area.getWidth() + 2.0f;
    const auto yBase = bottom + 2.0f;
    // The 1.7 rad offset per layer keeps the two waves from lining up.
    const auto phi = time * shape.speed + phase + 1.7f * (float) layer;

    // Room for every point at once: a path grows its storage step by step otherwise, every frame.
    juce::Path path;
    // Each point takes three slots. For a width of 40, the span is 44, giving 22 steps, so 23 loop
    // points plus start, end and close make 26. That is 3 × 26 + 1 = 79.
    path.preallocateSpace (3 * ((int) ((xEnd - x0) / 2.0f) + 4) + 1);
    path.startNewSubPath (x0, yBase);

    // Float steps may stop just short of xEnd, so the closing lineTo at xEnd still reaches the
    // right side.
    for (auto x = x0; x <= xEnd; x += 2.0f)
        path.lineTo (x, surfaceY + amplitude * std::sin (shape.waveNumber * (x - area.getX()) + phi));

    path.lineTo (xEnd, yBase);
    path.closeSubPath();
    return path;
}

juce::ColourGradient liquidLayerFill (juce::Rectangle<float> area, float level, juce::Colour surface,
                                      juce::Colour depth, int layer)
{
    const auto alpha = liquidLayers[layer].alpha;
    const auto bottom = area.getY() + area.getHeight();
    const auto surfaceY = bottom - area.getHeight() * level;
    return { surface.withMultipliedAlpha (alpha), 0.0f, surfaceY, depth.withMultipliedAlpha (alpha), 0.0f, bottom, false };
}

void drawLiquid (juce::Graphics& g, juce::Rectangle<float> area, float level, float time, float phase,
                 juce::Colour surface, juce::Colour depth, float amplitude)
{
    // A level at or under 0.001 draws nothing, in both overloads.
    if (level <= 0.001f)
        return;

    for (int i = 0; i < 2; ++i)
    {
        g.setGradientFill (liquidLayerFill (area, level, surface, depth, i));
        g.fillPath (liquidLayerPath (area, level, time, phase, amplitude, i));
    }
}

void drawLiquid (DirectPixels& pixels, const juce::EdgeTable& shape, const juce::AffineTransform& toTarget,
                 juce::Rectangle<float> area, float level, float time, float phase, juce::Colour surface,
                 juce::Colour depth, float amplitude)
{
    if (level <= 0.001f)
        return;

    // Nothing outside both the shape and the clip can change, so an empty intersection skips both
    // layers.
    const auto within = shape.getMaximumBounds().getIntersection (pixels.clipBounds());

    for (int i = 0; i < 2 && ! within.isEmpty(); ++i)
    {
        // Built over the rows the layer reaches only: the rows above its crests hold nothing.
        const auto path = liquidLayerPath (area, level, time, phase, amplitude, i);
        const auto top = path.getBoundsTransformed (toTarget).getSmallestIntegerContainer().getY();
        // The crest's top row is clamped into within, so the table never starts above the clip or
        // below its bottom.
        juce::EdgeTable layer (within.withTop (juce::jlimit (within.getY(), within.getBottom(), top)), path, toTarget);
        layer.clipToEdgeTable (shape);
        pixels.fillEdgeTable (layer, RowColours (liquidLayerFill (area, level, surface, depth, i), toTarget));
    }
}

float noiseHash (float x)
{
    const auto v = std::sin (x * 12.9898f) * 43758.5453f;
    // The fractional part of a large sine multiple, always in [0, 1) and the same for the same
    // seed.
    return v - std::floor (v);
}
