#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <optional>

// A narrow pill that fills with liquid to a peak level on a -60 .. +6 dB scale. It has no timer:
// it steps its smoothing once per paint, driven by the editor's repaint clock.
class LiquidMeter : public juce::Component
{
public:
    explicit LiquidMeter (const std::atomic<float>& level);

    void paint (juce::Graphics&) override;

    float getDisplayLevel() const noexcept { return displayLevel; }

    // Off, every paint draws the meter through its Graphics, keeping nothing: the reference the kept
    // drawing is tested against. On by default.
    void setCachedDrawing (bool shouldCache) noexcept { cachedDrawing = shouldCache; }

private:
    // The well, the liquid's clip and the outline as the renderer's edge tables, for one place in
    // the target's pixels; the liquid is filled through them at every paint.
    struct Shapes
    {
        juce::AffineTransform transform;
        juce::Rectangle<int> bounds;
        juce::EdgeTable well, inner, outline;
    };

    const std::atomic<float>* levelSource;
    float displayLevel = 0.0f;
    bool cachedDrawing = true;
    std::optional<Shapes> shapes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiquidMeter)
};
