#pragma once

#include <juce_graphics/juce_graphics.h>

// A picture drawn once into an image in device pixels and put back one to one, for the parts of a
// frame that do not move. Drawn back where it was drawn, it gives the pixels its drawing would give,
// give or take a rounding of the blend where it holds several translucent layers.
class PixelLayer
{
public:
    PixelLayer() = default;

    // Draws `draw` (in the caller's coordinates) into a new image covering `area` at a display
    // scale of `scale`. An opaque layer must cover its whole area. It is kept in four bytes a pixel
    // all the same: both the drawing into it and its copy into the window then run in the renderer's
    // tight loops (see DirectPixels), and its pixels come out as in three.
    template <typename Draw>
    PixelLayer (juce::Rectangle<int> area, float scale, bool opaque, Draw&& draw)
        : deviceArea ((area.toFloat() * scale).getSmallestIntegerContainer()),
          image (juce::Image::ARGB, juce::jmax (1, deviceArea.getWidth()), juce::jmax (1, deviceArea.getHeight()),
                 true, juce::SoftwareImageType()),
          layerScale (scale),
          isOpaque (opaque)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale)
                            .translated ((float) -deviceArea.getX(), (float) -deviceArea.getY()));
        draw (g);
    }

    // Draws the image back in place; `g` must be at the scale the layer was drawn for.
    void paint (juce::Graphics& g) const;

    bool isNull() const noexcept { return image.isNull(); }

private:
    juce::Rectangle<int> deviceArea;
    juce::Image image;
    float layerScale = 1.0f;
    bool isOpaque = false;
};
