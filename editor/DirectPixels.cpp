#include "editor/DirectPixels.h"

#include <algorithm>
#include <cstring>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif

namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using Regions = juce::RenderingHelpers::ClipRegions<SavedState>;

// The renderer keeps its current state (target image, clip, transform) in a protected member; a
// pointer to that member, taken where it is accessible, reads it from any renderer.
struct RendererAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    // The state behind g, or nullptr when g is not JUCE's software renderer.
    static SavedState* stateOf (juce::Graphics& g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        return renderer != nullptr ? (renderer->*(&RendererAccess::stack)).operator->() : nullptr;
    }
};

// What dest[i].blend (source) gives for a run of pixels. JUCE's blend works on each channel alone:
// source + destination × (256 − source alpha) / 256, rounded down, at most 255; four pixels at a
// time in 16-bit lanes give exactly that.
void blendRun (juce::PixelARGB* dest, int width, juce::PixelARGB source) noexcept
{
    int i = 0;

   #if defined (__SSE2__) || defined (_M_X64)
    const auto zero = _mm_setzero_si128();
    const auto keep = _mm_set1_epi16 ((short) (256 - source.getAlpha()));
    const auto add = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) source.getNativeARGB()), zero);

    for (; i + 4 <= width; i += 4)
    {
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + i));
        const auto low = _mm_add_epi16 (add, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), keep), 8));
        const auto high = _mm_add_epi16 (add, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), keep), 8));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_packus_epi16 (low, high));
    }
   #endif

    for (; i < width; ++i)
        dest[i].blend (source);
}

// What dest[i].blend (source[i]) gives for a run of premultiplied pixels, each with its own alpha.
void blendPixels (juce::PixelARGB* dest, const juce::PixelARGB* source, int width) noexcept
{
    int i = 0;

   #if defined (__SSE2__) || defined (_M_X64)
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (256);

    // Each pixel's alpha copied across its four 16-bit lanes.
    const auto keepOf = [full] (__m128i pixels)
    {
        return _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (pixels, 0xff), 0xff));
    };

    // An opaque pixel's blend is the pixel itself: the rows of an opaque picture are copied.
    const auto opaque = _mm_set1_epi32 ((int) 0xff000000);

    for (; i + 4 <= width; i += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));

        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (s, opaque), opaque)) == 0xffff)
        {
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), s);
            continue;
        }

        // A clear pixel's blend leaves the pixel under it as it is: most of a picture around round
        // shapes is clear.
        if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (s, zero)) == 0xffff)
            continue;

        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + i));
        const auto sLow = _mm_unpacklo_epi8 (s, zero);
        const auto sHigh = _mm_unpackhi_epi8 (s, zero);
        const auto low = _mm_add_epi16 (sLow, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), keepOf (sLow)), 8));
        const auto high = _mm_add_epi16 (sHigh, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), keepOf (sHigh)), 8));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_packus_epi16 (low, high));
    }
   #endif

    for (; i < width; ++i)
        dest[i].blend (source[i]);
}

// What dest[i].blend (source[i]) gives for a run of opaque three-byte pixels: the same colour with
// alpha 255. Four pixels are three words.
void copyOpaque (juce::PixelARGB* dest, const juce::uint8* source, int width) noexcept
{
    static_assert (sizeof (juce::PixelRGB) == 3);
    constexpr juce::uint32 opaque = 0xff000000;
    int i = 0;

   #if JUCE_LITTLE_ENDIAN && ! JUCE_MAC // bytes blue, green, red, as a native ARGB word holds them
    for (; i + 4 <= width; i += 4, source += 12)
    {
        juce::uint32 w[3], out[4];
        std::memcpy (w, source, sizeof (w));
        out[0] = opaque | w[0];
        out[1] = opaque | (w[0] >> 24) | (w[1] << 8);
        out[2] = opaque | (w[1] >> 16) | (w[2] << 16);
        out[3] = opaque | (w[2] >> 8);
        std::memcpy (dest + i, out, sizeof (out));
    }
   #endif

    for (; i < width; ++i, source += 3)
        dest[i].set (*reinterpret_cast<const juce::PixelRGB*> (source));
}

// The source blend (source, extraAlpha) puts down: each channel scaled by extraAlpha / 256.
juce::PixelARGB withExtraAlpha (juce::PixelARGB c, int extraAlpha) noexcept
{
    const auto scaled = [extraAlpha] (juce::uint8 v) { return (juce::uint8) ((extraAlpha * v) >> 8); };
    return { scaled (c.getAlpha()), scaled (c.getRed()), scaled (c.getGreen()), scaled (c.getBlue()) };
}

// Fills an edge table's spans with one colour per row. The blends are the renderer's own, case by
// case: a solid colour and a gradient treat partly covered spans differently, and each keeps its way.
template <bool solid>
struct RowFiller
{
    const juce::Image::BitmapData& data;
    const RowColours& colours;
    juce::PixelARGB* line = nullptr;
    juce::PixelARGB colour;

    void setEdgeTableYPos (int y) noexcept
    {
        line = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
        colour = colours (y);
    }

    void handleEdgeTablePixel (int x, int alpha) const noexcept { line[x].blend (colour, (juce::uint32) alpha); }
    void handleEdgeTablePixelFull (int x) const noexcept { line[x].blend (colour); }

    void handleEdgeTableLine (int x, int width, int alpha) const noexcept
    {
        if constexpr (solid)
        {
            auto c = colour;
            c.multiplyAlpha (alpha);

            if (c.getAlpha() >= 0xff)
                std::fill (line + x, line + x + width, c);
            else
                blendRun (line + x, width, c);
        }
        else
        {
            blendRun (line + x, width, alpha < 0xff ? withExtraAlpha (colour, alpha) : colour);
        }
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        if (solid && colour.getAlpha() >= 0xff)
            std::fill (line + x, line + x + width, colour);
        else
            blendRun (line + x, width, colour);
    }
};

// The pixels one span of an edge table row covers (from x1 to x2, in 1/256 pixel, at `level`), as
// juce::EdgeTable::iterate() reports them: single pixels and runs of equal coverage.
template <typename Pixel, typename Run>
void forEachSpanPart (int x1, int x2, int level, Pixel&& pixel, Run&& run)
{
    if (x2 / 256 == x1 / 256)
    {
        pixel (x1 / 256, ((x2 - x1) * level) / 256);
        return;
    }

    pixel (x1 / 256, ((0x100 - (x1 & 0xff)) * level) / 256);

    if (level > 0 && x2 / 256 - (x1 / 256 + 1) > 0)
        run (x1 / 256 + 1, x2 / 256 - (x1 / 256 + 1), level);

    pixel (x2 / 256, ((x2 & 0xff) * level) / 256);
}

// A fully covered row of a gradient fill a few pixels wide, blended four pixels at a time: each
// pixel gets blend (colour, coverage), or blend (colour) where fully covered, as the renderer's
// gradient filler gives it. Where a group of four would reach outside `within`, it goes pixel by
// pixel.
class NarrowSpan
{
public:
    static constexpr int maxPixels = 16;

    NarrowSpan() = default; // one that is not usable

    NarrowSpan (int x1, int x2, juce::Rectangle<int> within)
        : left (x1 / 256), count (x2 / 256 - left + 1), safeEnd (within.getRight())
    {
        if (count > maxPixels)
            return;

        // Multipliers of the colour: the coverage, or 256 where the renderer blends the colour whole.
        const auto multiplier = [] (int alpha) { return alpha >= 255 ? 256 : alpha; };
        forEachSpanPart (x1, x2, 255,
                         [&] (int x, int alpha) { factors[x - left] = (juce::uint16) multiplier (alpha); },
                         [&] (int x, int width, int alpha)
                         {
                             for (int i = 0; i < width; ++i)
                                 factors[x - left + i] = (juce::uint16) multiplier (alpha);
                         });
        usable = true;
    }

    explicit operator bool() const noexcept { return usable; }

    void blend (juce::PixelARGB* line, juce::PixelARGB colour) const noexcept
    {
        int i = 0;

       #if defined (__SSE2__) || defined (_M_X64)
        const auto zero = _mm_setzero_si128();
        const auto source = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) colour.getNativeARGB()), zero);

        for (; i < count && left + i + 4 <= safeEnd; i += 4)
        {
            auto* dest = reinterpret_cast<__m128i*> (line + left + i);
            const auto d = _mm_loadu_si128 (dest);
            const auto f = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (factors + i));
            const auto pairs = _mm_unpacklo_epi16 (f, f); // f0 f0 f1 f1 f2 f2 f3 f3
            const auto low = blendTwo (_mm_unpacklo_epi8 (d, zero), source, _mm_unpacklo_epi32 (pairs, pairs));
            const auto high = blendTwo (_mm_unpackhi_epi8 (d, zero), source, _mm_unpackhi_epi32 (pairs, pairs));
            _mm_storeu_si128 (dest, _mm_packus_epi16 (low, high));
        }
       #endif

        for (; i < count; ++i)
        {
            if (factors[i] == 256)
                line[left + i].blend (colour);
            else if (factors[i] > 0)
                line[left + i].blend (colour, factors[i]);
        }
    }

private:
   #if defined (__SSE2__) || defined (_M_X64)
    // Two pixels in 16-bit lanes, each channel with its pixel's multiplier in `f`.
    static __m128i blendTwo (__m128i dest, __m128i source, __m128i f) noexcept
    {
        const auto scaled = _mm_srli_epi16 (_mm_mullo_epi16 (source, f), 8);
        const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (scaled, _MM_SHUFFLE (3, 3, 3, 3)),
                                                _MM_SHUFFLE (3, 3, 3, 3));
        const auto keep = _mm_sub_epi16 (_mm_set1_epi16 (256), alpha);
        return _mm_add_epi16 (scaled, _mm_srli_epi16 (_mm_mullo_epi16 (dest, keep), 8));
    }
   #endif

    int left = 0, count = 0, safeEnd = 0;
    bool usable = false;
    juce::uint16 factors[maxPixels + 3] = {};
};

bool isWholePixels (juce::Rectangle<float> r)
{
    return r == r.toNearestInt().toFloat();
}
} // namespace

RowColours::RowColours (juce::Colour colour)
    : solid (colour.getPixelARGB())
{
}

RowColours::RowColours (const juce::ColourGradient& gradient, const juce::AffineTransform& toTarget)
    : isGradient (true)
{
    // As the renderer prepares a gradient fill: pixel centres, and the points moved ahead when the
    // transform is a plain translation.
    auto g = gradient;
    auto t = toTarget.translated (-0.5f, -0.5f);

    if (t.isOnlyTranslation())
    {
        g.point1.applyTransform (t);
        g.point2.applyTransform (t);
        t = {};
    }

    // The size createLookupTable gives the table.
    const auto entries = juce::jlimit (1, juce::jmax (1, (g.getNumColours() - 1) << 8),
                                       3 * (int) g.point1.transformedBy (t).getDistanceFrom (g.point2.transformedBy (t)));

    if (g.getNumColours() == 2 && g.getColourPosition (0) == 0.0 && g.getColourPosition (1) == 1.0)
    {
        first = g.getColour (0).getPixelARGB();
        solid = g.getColour (1).getPixelARGB();
    }
    else
    {
        g.createLookupTable (t, table);
    }

    const juce::RenderingHelpers::GradientPixelIterators::Linear rows (g, t, table, entries - 1);
    jassert (rows.vertical);

    lastEntry = entries - 1;
    reciprocal = lastEntry > 0 ? (juce::uint64 (1) << 32) / (juce::uint64) lastEntry + 1 : 0;
    scale = rows.scale;
    start = rows.start;
}

DirectPixels::DirectPixels (juce::Graphics& g)
{
    auto* behind = RendererAccess::stateOf (g);

    if (behind == nullptr)
        return;

    auto& state = *behind;

    // An opaque window on Windows draws into RGB pixels padded to four bytes: the renderer blends red,
    // green and blue there exactly as in ARGB pixels, and never reads the fourth byte.
    const auto format = state.image.getFormat();

    if (state.clip == nullptr || state.transform.isRotated || (format != juce::Image::ARGB && format != juce::Image::RGB))
        return;

    if (auto* list = dynamic_cast<Regions::RectangleListRegion*> (state.clip.get()))
        clipList = &list->clip;
    else if (auto* table = dynamic_cast<Regions::EdgeTableRegion*> (state.clip.get()))
        clipTable = &table->edgeTable;
    else
        return;

    bounds = state.clip->getClipBounds();
    toTarget = state.transform.getTransform();
    targetOffset = state.transform.offset;
    onlyTranslated = state.transform.isOnlyTranslated;
    target = state.image;
    pixels.emplace (target, juce::Image::BitmapData::readWrite);
    usable = pixels->pixelStride == 4;
}

bool DirectPixels::landsOnWholePixels (juce::Graphics& g)
{
    auto* state = RendererAccess::stateOf (g);

    if (state == nullptr)
        return true;

    const auto& transform = state->transform;

    if (transform.isOnlyTranslated)
        return true;

    const auto& t = transform.complexTransform;
    const auto whole = [] (float v) { return v == std::round (v); };
    return t.mat01 == 0.0f && t.mat10 == 0.0f && whole (t.mat00) && whole (t.mat11) && whole (t.mat02) && whole (t.mat12);
}

const juce::RectangleList<int>& DirectPixels::clip() const noexcept
{
    static const juce::RectangleList<int> none;
    return clipList != nullptr ? *clipList : none;
}

void DirectPixels::fillPath (const juce::Path& path, const RowColours& fill)
{
    jassert (usable);

    const auto pathBounds = path.getBoundsTransformed (toTarget).getSmallestIntegerContainer();

    if (! pathBounds.intersects (bounds))
        return;

    // The renderer's edge table spans every row of the clip. Rows the path cannot reach hold no
    // edges, and every edge lands on its row alike whichever whole row the table starts at, so a
    // table of the path's rows (a pixel to spare) gives the same spans for less setting up.
    const auto rows = bounds.withTop (juce::jmax (bounds.getY(), pathBounds.getY() - 1))
                            .withBottom (juce::jmin (bounds.getBottom(), pathBounds.getBottom() + 1));
    juce::EdgeTable shape (rows, path, toTarget);
    fillEdgeTable (shape, fill);
}

juce::Rectangle<float> DirectPixels::toTargetArea (juce::Rectangle<float> area) const noexcept
{
    // As the renderer moves a rectangle: a whole-pixel translation is added, anything else transforms
    // its corners (the two can differ in the last bit of an edge).
    return onlyTranslated ? area + targetOffset.toFloat() : area.transformedBy (toTarget);
}

bool DirectPixels::fillRect (juce::Rectangle<float> area, const RowColours& fill)
{
    jassert (usable);
    const auto targetArea = toTargetArea (area);

    if (fill.isSolid() && ! isWholePixels (targetArea))
        return false;

    const auto clipped = bounds.toFloat().getIntersection (targetArea);

    if (clipped.isEmpty())
        return true;

    // The edge table the renderer would build, and the area it would clip. Inside one rectangle of
    // the clip, its rows are walked here without building it (a thin bar costs more to set up than
    // to fill).
    const juce::Rectangle<int> tableBounds ((int) std::floor (clipped.getX()), juce::roundToInt (clipped.getY() * 256.0f) / 256,
                                            2 + (int) clipped.getWidth(), 2 + (int) clipped.getHeight());

    const auto* within = clipList == nullptr ? nullptr
                       : std::find_if (clipList->begin(), clipList->end(), [&] (const auto& r) { return r.contains (tableBounds); });

    if (within != nullptr && within != clipList->end())
    {
        if (fill.isSolid())
            fillRows<true> (clipped, fill, *within);
        else
            fillRows<false> (clipped, fill, *within);

        return true;
    }

    // A rectangle of whole pixels covers every pixel it shares with a rectangle of the clip whole:
    // the parts are walked one by one, without the table and its clipping.
    if (clipList != nullptr && isWholePixels (clipped))
    {
        for (const auto& r : *clipList)
        {
            const auto part = r.toFloat().getIntersection (clipped);

            if (part.isEmpty())
                continue;

            if (fill.isSolid())
                fillRows<true> (part, fill, r);
            else
                fillRows<false> (part, fill, r);
        }

        return true;
    }

    juce::EdgeTable shape (clipped);
    fillEdgeTable (shape, fill);
    return true;
}

template <bool solid>
void DirectPixels::fillRows (juce::Rectangle<float> area, const RowColours& fill, juce::Rectangle<int> within)
{
    // What juce::EdgeTable (area) holds (one span per row: a partly covered first and last row, full
    // rows between) and what its iterate() makes of each span.
    const auto top = juce::roundToInt (area.getY() * 256.0f) / 256;
    const auto x1 = juce::roundToInt (256.0f * area.getX());
    const auto x2 = juce::roundToInt (256.0f * area.getRight());
    const auto y1 = juce::roundToInt (256.0f * area.getY()) - top * 256;
    const auto y2 = juce::roundToInt (256.0f * area.getBottom()) - top * 256;

    if (x2 <= x1 || y2 <= y1)
        return;

    RowFiller<solid> filler { *pixels, fill, nullptr, {} };

    const auto span = [&] (int row, int level)
    {
        filler.setEdgeTableYPos (top + row);
        forEachSpanPart (x1, x2, level,
                         [&] (int x, int alpha)
                         {
                             if (alpha >= 255)
                                 filler.handleEdgeTablePixelFull (x);
                             else if (alpha > 0)
                                 filler.handleEdgeTablePixel (x, alpha);
                         },
                         [&] (int x, int width, int alpha) { filler.handleEdgeTableLine (x, width, alpha); });
    };

    if (y1 / 256 == y2 / 256)
    {
        span (0, y2 - y1);
        return;
    }

    span (0, 255 - (y1 & 255));

    // The full rows of a narrow gradient fill cover their columns alike: the coverage is taken once,
    // and each row blends four pixels at a time.
    const auto narrow = solid ? NarrowSpan() : NarrowSpan (x1, x2, within);

    for (int row = 1; row < y2 / 256; ++row)
    {
        if (narrow)
            narrow.blend (reinterpret_cast<juce::PixelARGB*> (pixels->getLinePointer (top + row)), fill (top + row));
        else
            span (row, 255);
    }

    span (y2 / 256, y2 & 255);
}

void DirectPixels::fillEdgeTable (juce::EdgeTable& shape, const RowColours& fill)
{
    // The clip as the renderer applies it to a shape; it leaves alone a shape that one of the clip's
    // rectangles holds whole.
    if (clipTable != nullptr)
    {
        shape.clipToEdgeTable (*clipTable);
    }
    else if (! holdsWhole (shape.getMaximumBounds()))
    {
        juce::RectangleList<int> outside (shape.getMaximumBounds());

        if (outside.subtract (*clipList))
            for (const auto& r : outside)
                shape.excludeRectangle (r);
    }

    if (! shape.isEmpty())
        fillUnclipped (shape, fill);
}

void DirectPixels::fillEdgeTable (const juce::EdgeTable& shape, const RowColours& fill)
{
    if (clipTable == nullptr && holdsWhole (shape.getMaximumBounds()))
    {
        fillUnclipped (shape, fill);
        return;
    }

    auto clipped = shape;
    fillEdgeTable (clipped, fill);
}

bool DirectPixels::holdsWhole (juce::Rectangle<int> area) const noexcept
{
    return std::any_of (clipList->begin(), clipList->end(), [area] (const auto& r) { return r.contains (area); });
}

void DirectPixels::fillUnclipped (const juce::EdgeTable& shape, const RowColours& fill)
{
    if (fill.isSolid())
    {
        RowFiller<true> filler { *pixels, fill, nullptr, {} };
        shape.iterate (filler);
    }
    else
    {
        RowFiller<false> filler { *pixels, fill, nullptr, {} };
        shape.iterate (filler);
    }
}

bool DirectPixels::drawImage (const juce::Image& image, const juce::AffineTransform& imageToG, bool opaque)
{
    jassert (usable);

    if (image.getFormat() != juce::Image::ARGB && image.getFormat() != juce::Image::RGB)
        return false;

    // As the renderer places an image: a plain blit when it moves by whole pixels, give or take a
    // small fraction; anything else it resamples.
    const auto t = imageToG.followedBy (toTarget);
    constexpr auto tolerance = 0.002f;

    if (std::abs (t.mat01) >= tolerance || std::abs (t.mat10) >= tolerance
        || std::abs (t.mat00 - 1.0f) >= tolerance || std::abs (t.mat11 - 1.0f) >= tolerance)
        return false;

    auto tx = (int) (t.getTranslationX() * 256.0f);
    auto ty = (int) (t.getTranslationY() * 256.0f);

    if (((tx | ty) & 224) != 0)
        return false;

    return drawImageAt (image, { (tx + 128) >> 8, (ty + 128) >> 8 }, opaque);
}

bool DirectPixels::drawImageAt (const juce::Image& image, juce::Point<int> position, bool opaque)
{
    jassert (usable);

    if (image.getFormat() != juce::Image::ARGB && image.getFormat() != juce::Image::RGB)
        return false;

    const auto tx = position.x, ty = position.y;
    const auto area = juce::Rectangle<int> (tx, ty, image.getWidth(), image.getHeight())
                          .getIntersection (target.getBounds());
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);

    if (area.isEmpty())
        return true;

    if (clipTable != nullptr)
    {
        juce::EdgeTable shape (area);
        shape.clipToEdgeTable (*clipTable);

        if (! shape.isEmpty())
            juce::RenderingHelpers::EdgeTableFillers::renderImageUntransformed (shape, *pixels, source, 255, tx, ty, false);

        return true;
    }

    for (const auto& r : *clipList)
    {
        const auto part = r.getIntersection (area);

        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            auto* dest = reinterpret_cast<juce::PixelARGB*> (pixels->getPixelPointer (part.getX(), y));
            const auto* from = source.getPixelPointer (part.getX() - tx, y - ty);

            if (source.pixelFormat == juce::Image::ARGB && opaque)
                std::memcpy (dest, from, (size_t) part.getWidth() * sizeof (juce::PixelARGB));
            else if (source.pixelFormat == juce::Image::ARGB)
                blendPixels (dest, reinterpret_cast<const juce::PixelARGB*> (from), part.getWidth());
            else
                copyOpaque (dest, from, part.getWidth());
        }
    }

    return true;
}
