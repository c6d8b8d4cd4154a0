#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The colour a fill gives each row of the target: a solid colour, or a vertical linear gradient,
// premultiplied and worked out as JUCE's software renderer works it out (its lookup table and its
// row index), so a fill through DirectPixels lands on the same pixel values.
class RowColours
{
public:
    explicit RowColours (juce::Colour colour);

    // A gradient whose two points lie one above the other; `toTarget` maps its coordinates to the
    // target's pixels, as DirectPixels::transform() does.
    RowColours (const juce::ColourGradient& gradient, const juce::AffineTransform& toTarget);

    juce::PixelARGB operator() (int targetRow) const noexcept
    {
        if (! isGradient)
            return solid;

        const auto entry = juce::jlimit (0, lastEntry, (targetRow * scale - start) >> scaleBits);

        if (table != nullptr)
            return table[entry];

        // The entry of JUCE's table for two colours, without building the table: a fill that
        // covers few rows (a bar of the wave display) would otherwise pay for up to 256 entries.
        if (entry >= lastEntry)
            return solid;

        // (entry << 8) / lastEntry, by a multiplication: exact for numerators below 2^17.
        auto colour = first;
        colour.tween (solid, (juce::uint32) (((juce::uint64) (entry << 8) * reciprocal) >> 32));
        return colour;
    }

    bool isSolid() const noexcept { return ! isGradient; }

private:
    static constexpr int scaleBits = 12;

    bool isGradient = false;
    juce::PixelARGB solid, first; // a two-colour gradient's ends: `solid` holds its last colour
    juce::HeapBlock<juce::PixelARGB> table; // for gradients of more colours
    int lastEntry = 0, scale = 0, start = 0;
    juce::uint64 reciprocal = 0; // 2^32 / lastEntry, rounded up
};

// The pixels a software-rendered juce::Graphics draws into: the window's image, or a juce::Image.
//
// JUCE's renderer blends every pixel through generic code that looks up the pixel stride and the
// gradient colour for each pixel. The editor's moving layers are mostly long runs of one colour per
// row over most of the window, every frame; DirectPixels fills them with JUCE's own edge tables,
// clip and blend arithmetic, and only a tighter loop, so the pixels are the ones g would give.
//
// Take it right before the fills and drop it before g's clip, origin or transform change again.
class DirectPixels
{
public:
    explicit DirectPixels (juce::Graphics& g);

    // False when g is not JUCE's software renderer, draws nothing, or into anything but 4-byte
    // pixels (ARGB, or RGB padded to four bytes); draw through g then.
    explicit operator bool() const noexcept { return usable; }

    // Whether g's coordinates land on whole target pixels (a whole scale and a whole-pixel origin),
    // which a picture kept in device pixels needs to come back as it was drawn. At display scales
    // such as 125 % it would be resampled: the caller draws afresh then. True for other renderers.
    static bool landsOnWholePixels (juce::Graphics& g);

    juce::Image::BitmapData& bitmap() noexcept { return *pixels; }

    // g's clip in target pixels, when it is a list of rectangles (else empty: see clipEdgeTable).
    const juce::RectangleList<int>& clip() const noexcept;
    const juce::EdgeTable* clipEdgeTable() const noexcept { return clipTable; }
    juce::Rectangle<int> clipBounds() const noexcept { return bounds; }

    // From g's coordinates to the target's pixels.
    const juce::AffineTransform& transform() const noexcept { return toTarget; }

    // What g.fillPath (path) gives with the fill's colour or gradient.
    void fillPath (const juce::Path& path, const RowColours& fill);

    // What g.fillRect (area) gives with the fill's colour or gradient. JUCE covers the edge pixels of
    // a solid rectangle its own way, so a solid fill is only taken on whole target pixels: false
    // means nothing was drawn, and the caller fills through g.
    bool fillRect (juce::Rectangle<float> area, const RowColours& fill);

    // What g.drawImageTransformed (image, imageToG) gives with an opaque colour set, for an image
    // that lands on whole target pixels (a picture kept in device pixels): the renderer's blend of
    // each pixel, through rectangle clips in a tight loop. False when the image would be resampled
    // or is not ARGB or RGB, and nothing was drawn: draw through g then.
    // `opaque`: the caller vouches that every pixel of the image is opaque (a picture that covers its
    // whole area); its rows are then plain copies, which is what their blend gives.
    bool drawImage (const juce::Image& image, const juce::AffineTransform& imageToG, bool opaque = false);

    // The same for an image whose top left pixel lands on the target pixel `position`.
    bool drawImageAt (const juce::Image& image, juce::Point<int> position, bool opaque = false);

    // What g gives for a shape already in target pixels (an edge table the caller built or kept),
    // through g's clip; the shape is clipped in place. A kept shape (const) is copied only when the
    // clip cuts it.
    void fillEdgeTable (juce::EdgeTable& shape, const RowColours& fill);
    void fillEdgeTable (const juce::EdgeTable& shape, const RowColours& fill);

private:
    bool holdsWhole (juce::Rectangle<int> area) const noexcept;
    void fillUnclipped (const juce::EdgeTable& shape, const RowColours& fill);
    juce::Rectangle<float> toTargetArea (juce::Rectangle<float> area) const noexcept;
    template <bool solid>
    void fillRows (juce::Rectangle<float> targetArea, const RowColours& fill, juce::Rectangle<int> within);

    bool usable = false;
    juce::Image target;
    std::optional<juce::Image::BitmapData> pixels;
    const juce::RectangleList<int>* clipList = nullptr;
    const juce::EdgeTable* clipTable = nullptr;
    juce::Rectangle<int> bounds;
    juce::AffineTransform toTarget;
    juce::Point<int> targetOffset; // the renderer's own form of a whole-pixel translation
    bool onlyTranslated = false;
};
