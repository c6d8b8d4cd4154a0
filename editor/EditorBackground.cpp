#include "editor/EditorBackground.h"

#include "editor/DirectPixels.h"
#include "editor/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kNumWaves = 4;
constexpr int kNumBubbles = 40;

// The glow is drawn again once its centre has moved this far (at most 1.4 times a second). Its
// gradient changes a channel by at most 0.055 of a level per pixel of movement, so a glow up to half
// a step from its true place is off by under half a level, rounding aside.
constexpr float kGlowStep = 16.0f;

// Corner size of the glass panels, and the rows at a panel's top and bottom that its corners reach.
constexpr float kPanelCorner = 8.0f;
constexpr int kCornerRows = 9;

// Back to front; the lower waves are taller, tighter and faster.
struct Wave
{
    float yBase, amplitude, k, s, extraPhase, index;

    Wave (int i, float height, float time)
        : yBase ((0.38f + 0.15f * (float) i) * height),
          amplitude (10.0f + 6.0f * (float) i),
          k (0.0065f + 0.0022f * (float) i),
          s ((0.18f + 0.07f * (float) i) * time),
          extraPhase (1.9f * (float) i),
          index ((float) i)
    {
    }

    // The two sines reach at most 1.4 amplitudes from the base line, so the wave leaves every row
    // below that covered whole, whatever the time, and never reaches the rows above it.
    int firstRowReached() const { return (int) std::floor (yBase - 1.4f * amplitude) - 1; }
    int firstRowCovered() const { return (int) std::ceil (yBase + 1.4f * amplitude) + 1; }

    juce::Path path (float width, float height) const
    {
        juce::Path wave;
        makePath (wave, width, height);
        return wave;
    }

    // The same path in `wave`, which keeps its storage from one frame to the next.
    void makePath (juce::Path& wave, float width, float height) const
    {
        wave.clear();
        wave.startNewSubPath (0.0f, height);

        for (auto x = 0.0f; x <= width + 8.0f; x += 8.0f)
            wave.lineTo (x, yBase + amplitude * std::sin (s + k * x + extraPhase)
                                  + 0.4f * amplitude * std::sin (2.7f * k * x - 1.6f * s + index));

        wave.lineTo (width + 8.0f, height);
        wave.closeSubPath();
    }

    juce::ColourGradient fill (float height) const
    {
        return { kAccent.withAlpha ((juce::uint8) 11), 0.0f, yBase - amplitude,
                 kTealDeep.withAlpha ((juce::uint8) 0), 0.0f, height, false };
    }
};

// The background's fills are solid colours or vertical gradients, which DirectPixels blends
// straight into g's target with the renderer's own arithmetic; g draws them where it cannot.
RowColours rowColours (const juce::FillType& fill, const DirectPixels& pixels)
{
    return fill.isGradient() ? RowColours (*fill.gradient, pixels.transform()) : RowColours (fill.colour);
}

// g.setFillType (fill) and g.fillPath (path): the same pixels.
void fillPath (juce::Graphics& g, const juce::Path& path, const juce::FillType& fill)
{
    if (DirectPixels pixels { g })
    {
        pixels.fillPath (path, rowColours (fill, pixels));
        return;
    }

    g.setFillType (fill);
    g.fillPath (path);
}

// g.setFillType (fill) and g.fillRect (area): the same pixels. `pixels` is g's.
void fillRect (juce::Graphics& g, DirectPixels& pixels, juce::Rectangle<int> area, const juce::FillType& fill)
{
    if (pixels && pixels.fillRect (area.toFloat(), rowColours (fill, pixels)))
        return;

    g.setFillType (fill);
    g.fillRect (area);
}

// A glass panel's rows down to its rounded top corners' end, and from its bottom ones' start.
std::array<juce::Rectangle<int>, 2> cornerRows (juce::Rectangle<int> panel)
{
    return { panel.withHeight (kCornerRows), panel.withTop (panel.getBottom() - kCornerRows) };
}

// The sheen fades to nothing 40 px below the panel's top; only the rows above that are filled.
juce::Rectangle<int> sheenRows (juce::Rectangle<int> panel)
{
    return panel.withHeight (42);
}

float glowCentre (float width, float time)
{
    return width * (0.5f + 0.35f * std::sin (0.07f * time));
}

float quantisedGlowCentre (float width, float time)
{
    return std::round (glowCentre (width, time) / kGlowStep) * kGlowStep;
}

void fillBackdrop (juce::Graphics& g, float height)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff08202b), 0.0f, 0.0f,
                                             juce::Colour (0xff02080c), 0.0f, height, false));
    g.fillAll();
}

// A glow from 40 px above the top edge, about 367 px in radius.
void fillGlow (juce::Graphics& g, juce::Rectangle<float> area, float centreX)
{
    g.setGradientFill (juce::ColourGradient (kAccent.withAlpha ((juce::uint8) 26), centreX, -40.0f,
                                             kAccent.withAlpha ((juce::uint8) 0), centreX + 320.0f, 140.0f, true));
    g.fillRect (area);
}

juce::Rectangle<float> bubbleBounds (int j, float width, float height, float time)
{
    const auto fj = (float) j;
    const auto rise = std::fmod (noiseHash (fj + 9.0f) + time * (0.012f + 0.02f * noiseHash (fj + 2.0f)), 1.0f);
    const auto x = width * noiseHash (fj) + 10.0f * std::sin (fj + 0.4f * time);
    const auto y = height - (height + 20.0f) * rise;
    const auto r = 0.6f + 1.2f * noiseHash (fj + 4.0f);
    return { x - r, y - r, 2.0f * r, 2.0f * r };
}

// Bubbles rise from the bottom edge to 20 px above the top, fading in and out on the way.
// fillEllipse (area, colour) draws one.
template <typename FillEllipse>
void paintBubbles (juce::Graphics& g, float width, float height, float time, FillEllipse&& fillEllipse)
{
    for (int j = 0; j < kNumBubbles; ++j)
    {
        const auto fj = (float) j;
        const auto rise = std::fmod (noiseHash (fj + 9.0f) + time * (0.012f + 0.02f * noiseHash (fj + 2.0f)), 1.0f);
        const auto bubble = bubbleBounds (j, width, height, time);

        // A partial repaint leaves most bubbles outside; they would only be clipped away.
        if (! g.clipRegionIntersects (bubble.getSmallestIntegerContainer()))
            continue;

        const auto colour = kWhite.withAlpha (0.1f * std::sin (juce::MathConstants<float>::pi * rise));
        fillEllipse (bubble, colour);
    }
}

// Everything the squiggle can touch, its round caps and edge pixels included.
const juce::Rectangle<int> squiggleArea { 17, 16, 31, 13 };

// The squiggle reads the clock afresh for each of its 25 points. stroke (path, type) strokes it in
// the accent colour, inside a clip of the squiggle's own size.
template <typename Stroke>
void paintSquiggle (juce::Graphics& g, Stroke&& stroke)
{
    juce::Path squiggle;

    for (int l = 0; l < 25; ++l)
    {
        const auto fl = (float) l;
        const juce::Point<float> point (20.0f + fl, 22.0f + 3.5f * std::sin (2.0f * timeSeconds() + 0.42f * fl));

        if (l == 0)
            squiggle.startNewSubPath (point);
        else
            squiggle.lineTo (point);
    }

    drawWithin (g, squiggleArea.toFloat(), [&]
    {
        stroke (squiggle, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    });
}


void paintTitle (juce::Graphics& g)
{
    g.setColour (kWhite);
    g.setFont (makeFont (18.0f, true, -0.02f));
    g.drawText ("voss", juce::Rectangle<float> (52.0f, 10.0f, 50.0f, 24.0f), juce::Justification::centredLeft);

    g.setColour (kAccent);
    g.setFont (makeFont (9.0f, true, 0.45f));
    g.drawText ("MERE", juce::Rectangle<float> (96.0f, 8.0f, 70.0f, 16.0f), juce::Justification::centredLeft);

    g.setColour (kMuted);
    g.setFont (makeFont (6.5f, true, 0.3f));
    g.drawText ("PELLMARCH", juce::Rectangle<float> (96.0f, 22.0f, 120.0f, 12.0f), juce::Justification::centredLeft);
}

void paintVersion (juce::Graphics& g)
{
    g.setColour (kMuted.withAlpha ((juce::uint8) 178));
    g.setFont (makeFont (8.5f, false, 0.05f));
    g.drawText ("v1.0.4", juce::Rectangle<float> (788.0f, 13.0f, 66.0f, 20.0f), juce::Justification::centredRight);
}

// The texts' rectangles with a margin for glyphs that overhang them.
const juce::Rectangle<int> titleArea { 48, 4, 172, 34 };
const juce::Rectangle<int> versionArea { 784, 9, 74, 28 };

} // namespace

void EditorBackground::paintReference (juce::Graphics& g, juce::Rectangle<int> bounds, const Panels& panels,
                                       float time)
{
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();

    fillBackdrop (g, h);
    fillGlow (g, { w, h }, glowCentre (w, time));

    for (int i = 0; i < kNumWaves; ++i)
    {
        const Wave wave (i, h, time);
        g.setGradientFill (wave.fill (h));
        g.fillPath (wave.path (w, h));
    }

    paintBubbles (g, w, h, time, [&g] (juce::Rectangle<float> area, juce::Colour colour)
    {
        g.setColour (colour);
        drawWithin (g, area, [&] { g.fillEllipse (area); });
    });

    for (const auto& panel : panels)
        drawGlassPanel (g, panel.toFloat(), kPanelCorner);

    paintSquiggle (g, [&g] (const juce::Path& squiggle, const juce::PathStrokeType& type)
    {
        g.setColour (kAccent);
        g.strokePath (squiggle, type);
    });

    paintTitle (g);
    paintVersion (g);
}

bool EditorBackground::paint (juce::Graphics& g, juce::Rectangle<int> bounds, const Panels& panels, float time)
{
    // At display scales such as 125 % the kept images, and the rows where they meet the moving
    // waves, fall between pixels: the background is drawn afresh there.
    if (! DirectPixels::landsOnWholePixels (g))
    {
        paintReference (g, bounds, panels, time);
        paintedTime = time;
        return false;
    }

    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    prepare (bounds, panels, scale);

    const auto glowX = quantisedGlowCentre (w, time);
    const bool glowMoved = glowX != baseGlowX;

    if (glowMoved)
        drawBase (bounds, glowX);

    base.paint (g);
    paintedTime = time;

    // Each wave only in the rows where its edge sways; the base holds the rows below, which it
    // covers whole at any time.
    for (int i = 0; i < kNumWaves; ++i)
    {
        const Wave wave (i, h, time);
        const juce::Graphics::ScopedSaveState saved (g);

        if (g.reduceClipRegion (0, wave.firstRowReached(), bounds.getWidth(),
                                wave.firstRowCovered() - wave.firstRowReached()))
        {
            wave.makePath (wavePaths[(size_t) i], w, h);
            fillPath (g, wavePaths[(size_t) i], wave.fill (h));
        }
    }

    // As g.fillEllipse draws them, each through a clip of its own size. Straight into the pixels, a
    // bubble's edge table spans only its own rows: where one rectangle of the clip holds those rows
    // whole, the clip as it is gives the same pixels without a clip made for each bubble.
    {
        DirectPixels pixels { g };
        juce::Path ellipse;

        const auto heldWhole = [&pixels] (juce::Rectangle<float> area)
        {
            const auto rows = area.transformedBy (pixels.transform()).getSmallestIntegerContainer().expanded (0, 1);
            const auto span = pixels.clipBounds().withY (rows.getY()).withHeight (rows.getHeight());
            return std::any_of (pixels.clip().begin(), pixels.clip().end(),
                                [&span] (const juce::Rectangle<int>& r) { return r.contains (span); });
        };

        paintBubbles (g, w, h, time, [&] (juce::Rectangle<float> area, juce::Colour colour)
        {
            ellipse.clear();
            ellipse.addEllipse (area);

            if (pixels && heldWhole (area))
                pixels.fillPath (ellipse, RowColours (colour));
            else
                drawWithin (g, area, [&] { fillPath (g, ellipse, colour); });
        });
    }

    paintGlass (g);

    // Its outline as g.strokePath makes it.
    paintSquiggle (g, [&g, scale] (const juce::Path& squiggle, const juce::PathStrokeType& type)
    {
        juce::Path outline;
        type.createStrokedPath (outline, squiggle, {}, scale);
        fillPath (g, outline, kAccent);
    });

    for (const auto& text : texts)
        text.paint (g);

    return glowMoved;
}

// The panels lie over the moving waves, so they are drawn afresh, as drawGlassPanel draws them.
// A panel is whole pixels: between its rounded corners its shapes cover each pixel whole or not at
// all, so those rows are plain rectangles, and only the corner rows need the shapes' edge tables,
// which are kept for the place in the target they were made for. (Their rows reach 2 px past the
// panel on both sides: where a shape reaches past the right edge of its table, JUCE leaves the last
// column a little less covered.)
void EditorBackground::paintGlass (juce::Graphics& g)
{
    const auto glassBody = kWhite.withAlpha ((juce::uint8) 9);
    const auto glassOutline = kWhite.withAlpha ((juce::uint8) 20);
    DirectPixels pixels { g };

    if (pixels && (corners.empty() || cornersTransform != pixels.transform()))
        keepCorners (pixels.transform());

    for (size_t k = 0; k < glass.size(); ++k)
    {
        const auto& panel = glass[k];
        const auto area = panel.area.toNearestInt();
        const auto middle = area.reduced (0, kCornerRows);
        const auto sheen = glassSheen (panel.area);
        const auto rows = cornerRows (area);

        for (size_t j = 0; j < rows.size(); ++j)
        {
            if (pixels)
            {
                const auto& shapes = corners[2 * k + j];
                const auto fill = [&pixels] (const juce::EdgeTable& shape, const RowColours& colours)
                {
                    if (shape.getMaximumBounds().intersects (pixels.clipBounds()))
                        pixels.fillEdgeTable (shape, colours);
                };

                fill (shapes.body, RowColours (glassBody));
                fill (shapes.sheen, RowColours (sheen, pixels.transform()));
                fill (shapes.outline, RowColours (glassOutline));
                continue;
            }

            const juce::Graphics::ScopedSaveState saved (g);

            if (! g.reduceClipRegion (rows[j].expanded (2, 0)))
                continue;

            g.setColour (glassBody);
            g.fillPath (panel.body);

            {
                const juce::Graphics::ScopedSaveState savedSheen (g);

                if (g.reduceClipRegion (sheenRows (area).expanded (2, 0)))
                {
                    g.setGradientFill (sheen);
                    g.fillPath (panel.body);
                }
            }

            g.setColour (glassOutline);
            g.fillPath (panel.outline);
        }

        fillRect (g, pixels, middle, glassBody);
        fillRect (g, pixels, middle.getIntersection (sheenRows (area)), sheen);
        fillRect (g, pixels, middle.withWidth (1), glassOutline);
        fillRect (g, pixels, middle.withLeft (middle.getRight() - 1), glassOutline);
    }
}

void EditorBackground::keepCorners (const juce::AffineTransform& toTarget)
{
    // The rows as g's clip would be reduced to them, in target pixels.
    const auto within = [&toTarget] (juce::Rectangle<int> r) { return r.expanded (2, 0).transformedBy (toTarget); };

    corners.clear();
    cornersTransform = toTarget;

    for (const auto& panel : glass)
    {
        const auto area = panel.area.toNearestInt();

        for (const auto& rows : cornerRows (area))
        {
            const auto sheenPart = rows.getIntersection (sheenRows (area));
            corners.push_back ({ juce::EdgeTable (within (rows), panel.body, toTarget),
                                 sheenPart.isEmpty() ? juce::EdgeTable (juce::Rectangle<int>())
                                                     : juce::EdgeTable (within (sheenPart), panel.body, toTarget),
                                 juce::EdgeTable (within (rows), panel.outline, toTarget) });
        }
    }
}

void EditorBackground::prepare (juce::Rectangle<int> bounds, const Panels& panels, float scale)
{
    if (bounds == preparedBounds && panels == preparedPanels && scale == preparedScale)
        return;

    preparedBounds = bounds;
    preparedPanels = panels;
    preparedScale = scale;
    baseGlowX = std::numeric_limits<float>::quiet_NaN(); // draws the base again at the next paint
    corners.clear();

    for (size_t k = 0; k < panels.size(); ++k)
    {
        auto& panel = glass[k];
        panel.area = panels[k].toFloat();
        panel.body.clear();
        panel.body.addRoundedRectangle (panel.area, kPanelCorner);

        juce::Path edge;
        edge.addRoundedRectangle (panel.area.reduced (0.5f), kPanelCorner);
        panel.outline.clear();
        juce::PathStrokeType (1.0f).createStrokedPath (panel.outline, edge, {}, scale);
    }

    // The gradient, and the glow once, centred on x = 0 and wide enough to be put anywhere its
    // centre can go: the base is then made from the two without drawing either again.
    const auto h = (float) bounds.getHeight();
    backdrop = PixelLayer (bounds.withZeroOrigin(), scale, true, [h] (juce::Graphics& g) { fillBackdrop (g, h); });

    const auto reach = bounds.getWidth() + (int) kGlowStep;
    const auto glowArea = juce::Rectangle<int> (-reach, 0, 2 * reach, bounds.getHeight());
    glow = PixelLayer (glowArea, scale, false, [glowArea] (juce::Graphics& g) { fillGlow (g, glowArea.toFloat(), 0.0f); });

    texts[0] = PixelLayer (titleArea, scale, false, paintTitle);
    texts[1] = PixelLayer (versionArea, scale, false, paintVersion);
}

void EditorBackground::drawBase (juce::Rectangle<int> bounds, float glowX)
{
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();
    base = PixelLayer (bounds.withZeroOrigin(), preparedScale, true, [&] (juce::Graphics& g)
    {
        backdrop.paint (g);

        {
            // glowX is a whole number of steps, so the glow lands on whole device pixels.
            const juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin ((int) glowX, 0);
            glow.paint (g);
        }

        // The rows below each wave's reach, filled by the wave itself (at any time it covers them
        // whole), so that they come out exactly as a full drawing of the wave leaves them.
        for (int i = 0; i < kNumWaves; ++i)
        {
            const Wave wave (i, h, 0.0f);
            const juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (0, wave.firstRowCovered(), bounds.getWidth(), bounds.getHeight());
            fillPath (g, wave.path (w, h), wave.fill (h));
        }
    });

    baseGlowX = glowX;
}

juce::RectangleList<int> EditorBackground::changedSinceLastPaint (juce::Rectangle<int> bounds, float time) const
{
    const auto w = (float) bounds.getWidth();
    const auto h = (float) bounds.getHeight();
    const auto previousTime = paintedTime;

    if (previousTime < 0.0f || bounds != preparedBounds || quantisedGlowCentre (w, time) != baseGlowX)
        return bounds;

    // One band of whole rows from the top wave's highest reach to the bottom wave's lowest: a
    // simpler region to paint through than one per wave, for a few rows more.
    const auto top = Wave (0, h, time).firstRowReached();
    const auto bottom = Wave (kNumWaves - 1, h, time).firstRowCovered();
    const juce::Rectangle<int> waves (0, top, bounds.getWidth(), bottom - top);

    juce::RectangleList<int> area (waves);
    area.add (squiggleArea);

    // Each bubble where it was and where it will be, as one rectangle: fewer, whole rectangles keep
    // the region cheap to paint through.
    for (int j = 0; j < kNumBubbles; ++j)
        if (const auto bubble = bubbleBounds (j, w, h, previousTime).getUnion (bubbleBounds (j, w, h, time))
                                    .expanded (2.0f).getSmallestIntegerContainer();
            ! waves.contains (bubble))
            area.add (bubble);

    area.clipTo (bounds);
    return area;
}
