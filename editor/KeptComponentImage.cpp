/*
 * Keeps a component's picture in an image sized in device pixels, repaints only the parts no
 * longer marked valid, and draws the image back either straight into the target's pixels or
 * through the graphics context. invalidate and invalidateAll shrink the valid region, paint
 * redraws what is missing and then marks the whole component valid, and releaseResources drops the
 * image so that the next paint starts from nothing. Off whole pixels, the image is dropped and the
 * component paints directly.
 */
#include "editor/KeptComponentImage.h"

#include "editor/DirectPixels.h"

void KeptComponentImage::paint (juce::Graphics& g)
{
    // Kept in device pixels, the picture would be resampled where the component lies between them.
    if (! DirectPixels::landsOnWholePixels (g))
    {
        releaseResources();
        owner.paintEntireComponent (g, false);
        return;
    }

    // As JUCE's own buffering draws the picture and puts it back.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;

    // A new size or scale replaces the image, and none of its contents count as valid.
    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, imageBounds.getWidth()),
                             juce::jmax (1, imageBounds.getHeight()), ! owner.isOpaque());
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics imageGraphics (image);
        auto& context = imageGraphics.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));

        // With the valid parts excluded from the clip, only the invalidated parts are painted
        // again.
        for (const auto& valid : validArea)
            context.excludeClipRectangle (valid);

        // In a transparent image the old pixels under the clip would show through the new paint,
        // so they are cleared first.
        if (! owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }

        owner.paintEntireComponent (imageGraphics, true);
    }

    validArea = bounds;

    // Maps image pixels back to component units: a 200 px wide component at scale 1.5 has a 300 px
    // wide image, scaled by 200/300.
    const auto placement = juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                         (float) bounds.getHeight() / (float) imageBounds.getHeight());

    // The direct path is tried only at full opacity; otherwise the component's alpha goes in
    // through the colour used by drawImageTransformed.
    if (owner.getAlpha() >= 1.0f)
        if (DirectPixels pixels { g }; pixels && pixels.drawImage (image, placement))
            return;

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    g.drawImageTransformed (image, placement, false);
}

bool KeptComponentImage::invalidateAll()
{
    validArea.clear();
    return true;
}

bool KeptComponentImage::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void KeptComponentImage::releaseResources()
{
    image = juce::Image();
}
