#include "editor/Palette.h"

#include <atomic>
#include <cmath>

namespace
{
std::atomic<float> pinnedTime { -1.0f };
} // namespace

juce::Font makeFont (float height, bool bold, float extraKerning)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain)
        .withExtraKerningFactor (extraKerning);
}

float timeSeconds()
{
    if (const auto pinned = pinnedTime.load (std::memory_order_relaxed); pinned >= 0.0f)
        return pinned;

    return (float) std::fmod (juce::Time::getMillisecondCounterHiRes() * 0.001, 100000.0);
}

void pinAnimationClock (float seconds)
{
    pinnedTime.store (seconds, std::memory_order_relaxed);
}

void drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    g.setColour (kWhite.withAlpha ((juce::uint8) 9));
    g.fillRoundedRectangle (area, cornerSize);

    g.setGradientFill (glassSheen (area));
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (kWhite.withAlpha ((juce::uint8) 20));
    g.drawRoundedRectangle (area.reduced (0.5f), cornerSize, 1.0f);
}

juce::ColourGradient glassSheen (juce::Rectangle<float> area)
{
    return { kWhite.withAlpha ((juce::uint8) 10), 0.0f, area.getY(),
             juce::Colours::transparentWhite, 0.0f, area.getY() + 40.0f, false };
}

void drawLiquid (juce::Graphics& g, juce::Rectangle<float> area, float level, float time, float phase,
                 juce::Colour surface, juce::Colour depth, float amplitude)
{
    if (level <= 0.001f)
        return;

    struct Layer { float waveNumber, speed, alpha; };
    static constexpr Layer layers[] { { 0.21f, 3.1f, 1.0f }, { 0.29f, -2.3f, 0.45f } };

    const auto bottom = area.getY() + area.getHeight();
    const auto surfaceY = bottom - area.getHeight() * level;
    const auto x0 = area.getX() - 2.0f;
    const auto xEnd = area.getX() + area.getWidth() + 2.0f;
    const auto yBase = bottom + 2.0f;

    for (int i = 0; i < 2; ++i)
    {
        const auto& layer = layers[i];
        const auto phi = time * layer.speed + phase + 1.7f * (float) i;

        juce::Path path;
        path.startNewSubPath (x0, yBase);

        for (auto x = x0; x <= xEnd; x += 2.0f)
            path.lineTo (x, surfaceY + amplitude * std::sin (layer.waveNumber * (x - area.getX()) + phi));

        path.lineTo (xEnd, yBase);
        path.closeSubPath();

        g.setGradientFill (juce::ColourGradient (surface.withMultipliedAlpha (layer.alpha), 0.0f, surfaceY,
                                                 depth.withMultipliedAlpha (layer.alpha), 0.0f, bottom,
                                                 false));
        g.fillPath (path);
    }
}

float noiseHash (float x)
{
    const auto v = std::sin (x * 12.9898f) * 43758.5453f;
    return v - std::floor (v);
}
