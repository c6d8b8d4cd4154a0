#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What JUCE's setBufferedToImage keeps for a component (its picture in an image, drawn again where
// it was invalidated), put back straight into the target's pixels where it lands on whole ones:
// the same pixels, without the renderer's generic image blend.
class KeptComponentImage : public juce::CachedComponentImage
{
public:
    explicit KeptComponentImage (juce::Component& component) noexcept : owner (component) {}

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeptComponentImage)
};
