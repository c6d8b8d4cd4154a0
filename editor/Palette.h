#pragma once

#include <juce_graphics/juce_graphics.h>

class DirectPixels;

// The editor's shared colours and drawing helpers. Every widget draws with these, so a colour or a
// liquid tweak changes the whole window at once.

inline const juce::Colour kDeep { 0xff04121a };
inline const juce::Colour kText { 0xffdcecf1 };
inline const juce::Colour kTealDeep { 0xff1a7f99 };
inline const juce::Colour kWhite { 0xffffffff };
inline const juce::Colour kBlack { 0xff000000 };
inline const juce::Colour kAccent { 0xff4be3d6 };
inline const juce::Colour kMuted { 0xff6f8f9b };
inline const juce::Colour kCoral { 0xffff8a65 };

// The default typeface at a pixel height, with extra kerning as a fraction of the height.
juce::Font makeFont (float height, bool bold, float extraKerning);

// Animation clock in seconds; wraps to 0 every 100000 s so that float precision stays fine.
float timeSeconds();

// Stops the animation clock at the given time, so that tests and tools can draw the frames of chosen
// moments; a negative time lets it run again.
void pinAnimationClock (float seconds);

// A translucent rounded panel with a sheen along its top edge and a faint outline.
void drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);

// The glass panel's sheen: white fading to nothing 40 px below the panel's top edge.
juce::ColourGradient glassSheen (juce::Rectangle<float> area);

// Two drifting wave layers filling the area up to `level` (0 empty, 1 full). Draws past the area's
// sides and bottom by 2 pixels and does not clip: callers clip to their own shape first.
void drawLiquid (juce::Graphics& g, juce::Rectangle<float> area, float level, float time, float phase,
                 juce::Colour surface, juce::Colour depth, float amplitude);

// drawLiquid's pixels clipped to `shape` (the renderer's edge table of the caller's shape, in target
// pixels), blended straight into the target.
void drawLiquid (DirectPixels& pixels, const juce::EdgeTable& shape, const juce::AffineTransform& toTarget,
                 juce::Rectangle<float> area, float level, float time, float phase, juce::Colour surface,
                 juce::Colour depth, float amplitude);

// One of drawLiquid's two layers (0, then 1 over it): its outline and its fill, for callers that
// fill it their own way.
juce::Path liquidLayerPath (juce::Rectangle<float> area, float level, float time, float phase, float amplitude,
                            int layer);
juce::ColourGradient liquidLayerFill (juce::Rectangle<float> area, float level, juce::Colour surface,
                                      juce::Colour depth, int layer);

// Fixed pseudo-random value in [0, 1) for a float seed; gives bubbles their size, speed and place.
float noiseHash (float x);

// JUCE builds a path's edge table as tall as the whole clip region, so a small shape drawn in a large
// clip costs as much as a large one. Drawn through a clip reduced to the area it touches, a shape
// gives the same pixels for a fraction of the work.
template <typename Draw>
void drawWithin (juce::Graphics& g, juce::Rectangle<float> area, Draw&& draw)
{
    const juce::Graphics::ScopedSaveState saved (g);

    if (g.reduceClipRegion (area.getSmallestIntegerContainer().expanded (1)))
        draw();
}
