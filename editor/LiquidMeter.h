#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// A narrow pill that fills with liquid to a peak level on a -60 .. +6 dB scale. It has no timer:
// it steps its smoothing once per paint, driven by the editor's repaint clock.
class LiquidMeter : public juce::Component
{
public:
    explicit LiquidMeter (const std::atomic<float>& level);

    void paint (juce::Graphics&) override;

    float getDisplayLevel() const noexcept { return displayLevel; }

private:
    const std::atomic<float>* levelSource;
    float displayLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiquidMeter)
};
