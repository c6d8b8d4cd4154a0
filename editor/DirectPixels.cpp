#include "editor/DirectPixels.h"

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
