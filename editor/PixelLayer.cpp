/*
 * Draws a kept image back at its device position, scaled down by the layer's scale. It blends the
 * image straight in when DirectPixels accepts it, and otherwise draws it through Graphics at full
 * opacity.
 */
#include "editor/PixelLayer.h"

#include "editor/DirectPixels.h"

void PixelLayer::paint (juce::Graphics& g) const
{
    if (image.isNull())
        return;

    const auto placement = juce::AffineTransform::translation ((float) deviceArea.getX(), (float) deviceArea.getY())
                               .scaled (1.0f / layerScale);

    if (DirectPixels pixels { g }; pixels && pixels.drawImage (image, placement, isOpaque))
        return;

    // Images are drawn at the current colour's opacity.
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (image, placement);
}
