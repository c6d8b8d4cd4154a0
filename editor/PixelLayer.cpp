#include "editor/PixelLayer.h"

void PixelLayer::paint (juce::Graphics& g) const
{
    if (image.isNull())
        return;

    // Images are drawn at the current colour's opacity.
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (image, juce::AffineTransform::translation ((float) deviceArea.getX(),
                                                                       (float) deviceArea.getY())
                                       .scaled (1.0f / layerScale));
}
