#include "editor/DirectPixels.h"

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
    static SavedState& stateOf (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        return *(renderer.*(&RendererAccess::stack)).operator->();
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

    for (; i + 4 <= width; i += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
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

    const auto entries = g.createLookupTable (t, table);
    const juce::RenderingHelpers::GradientPixelIterators::Linear rows (g, t, table, entries - 1);
    jassert (rows.vertical);

    lastEntry = entries - 1;
    scale = rows.scale;
    start = rows.start;
}

DirectPixels::DirectPixels (juce::Graphics& g)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

    if (renderer == nullptr)
        return;

    auto& state = RendererAccess::stateOf (*renderer);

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
    target = state.image;
    pixels.emplace (target, juce::Image::BitmapData::readWrite);
    usable = pixels->pixelStride == 4;
}

const juce::RectangleList<int>& DirectPixels::clip() const noexcept
{
    static const juce::RectangleList<int> none;
    return clipList != nullptr ? *clipList : none;
}

void DirectPixels::fillPath (const juce::Path& path, const RowColours& fill)
{
    jassert (usable);

    if (! path.getBoundsTransformed (toTarget).getSmallestIntegerContainer().intersects (bounds))
        return;

    juce::EdgeTable shape (bounds, path, toTarget);
    fillEdgeTable (shape, fill);
}

bool DirectPixels::fillRect (juce::Rectangle<float> area, const RowColours& fill)
{
    jassert (usable);
    const auto targetArea = area.transformedBy (toTarget);

    if (fill.isSolid() && ! isWholePixels (targetArea))
        return false;

    const auto clipped = bounds.toFloat().getIntersection (targetArea);

    if (! clipped.isEmpty())
    {
        juce::EdgeTable shape (clipped);
        fillEdgeTable (shape, fill);
    }

    return true;
}

void DirectPixels::fillEdgeTable (juce::EdgeTable& shape, const RowColours& fill)
{
    // The clip as the renderer applies it to a shape.
    if (clipTable != nullptr)
    {
        shape.clipToEdgeTable (*clipTable);
    }
    else
    {
        juce::RectangleList<int> outside (shape.getMaximumBounds());

        if (outside.subtract (*clipList))
            for (const auto& r : outside)
                shape.excludeRectangle (r);
    }

    if (shape.isEmpty())
        return;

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

bool DirectPixels::drawImage (const juce::Image& image, const juce::AffineTransform& imageToG)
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

    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;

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

            if (source.pixelFormat == juce::Image::ARGB)
                blendPixels (dest, reinterpret_cast<const juce::PixelARGB*> (from), part.getWidth());
            else
                copyOpaque (dest, from, part.getWidth());
        }
    }

    return true;
}
