#include "editor/LiquidMeter.h"

#include "editor/Palette.h"

LiquidMeter::LiquidMeter (const std::atomic<float>& level) : levelSource (&level) {}

void LiquidMeter::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    const auto corner = bounds.getWidth() / 2.0f;

    const auto level = levelSource->load (std::memory_order_relaxed);
    const auto decibels = level > 0.0f ? juce::jmax (-60.0f, 20.0f * std::log10 (level)) : -60.0f;
    const auto target = juce::jlimit (0.0f, 1.0f, (decibels + 60.0f) / 66.0f);

    // Quick to rise, slow to fall, one step per paint.
    displayLevel += (target - displayLevel) * (target > displayLevel ? 0.6f : 0.15f);

    g.setColour (juce::Colour (0xff03090d));
    g.fillRoundedRectangle (bounds, corner);

    {
        juce::Graphics::ScopedSaveState saved (g);
        const auto inner = bounds.reduced (1.5f);
        juce::Path well;
        well.addRoundedRectangle (inner, corner - 1.5f);
        g.reduceClipRegion (well);
        const auto surface = decibels > 0.0f ? kCoral : kAccent;
        drawLiquid (g, inner, displayLevel, timeSeconds(), 0.5f, surface.withAlpha ((juce::uint8) 230),
                    kTealDeep.withAlpha ((juce::uint8) 102), 1.0f);
    }

    g.setColour (kWhite.withAlpha ((juce::uint8) 26));
    g.drawRoundedRectangle (bounds, corner, 1.0f);
}
