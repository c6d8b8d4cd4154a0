#pragma once

#include <juce_graphics/juce_graphics.h>

#include "editor/PixelLayer.h"

#include <array>
#include <limits>
#include <vector>

// The editor's own picture under its children: a dark gradient, a glow that sways across the width
// once in 90 s, four moving waves, 40 rising bubbles, three glass panels, the logo squiggle and the
// header texts.
//
// Redrawn 30 times a second over the whole window, most of it would be the same pixels again. So the
// parts that never move (the gradient, the rows below each wave's lowest reach, and the texts) are
// drawn once per size and scale into images, the glow only when it has moved far enough to show, and
// a frame draws only what moves, the waves' swaying edges, the bubbles and the squiggle, and the
// glass panels over them from shapes made once. The images are kept in device pixels and drawn back
// one to one, so the picture is the one the layers would draw directly, give or take a rounding of
// the blend.
class EditorBackground
{
public:
    using Panels = std::array<juce::Rectangle<int>, 3>;

    // Draws the background of an editor of the given size at the clock time `time`. Returns true when
    // it drew the glow at a new place, which the whole window must then show.
    bool paint (juce::Graphics& g, juce::Rectangle<int> bounds, const Panels& panels, float time);

    // The same picture drawn layer by layer from scratch, keeping nothing: what paint() must match.
    static void paintReference (juce::Graphics& g, juce::Rectangle<int> bounds, const Panels& panels, float time);

    // What a paint at `time` would change, in editor pixels, since the last paint: the waves'
    // swaying bands, the bubbles at both times and the squiggle; everything when the glow moves, the
    // size or scale changed, or nothing was painted yet.
    juce::RectangleList<int> changedSinceLastPaint (juce::Rectangle<int> bounds, float time) const;

private:
    void prepare (juce::Rectangle<int> bounds, const Panels& panels, float scale);
    void drawBase (juce::Rectangle<int> bounds, float glowX);
    void paintGlass (juce::Graphics& g);
    void keepCorners (const juce::AffineTransform& toTarget);

    juce::Rectangle<int> preparedBounds;
    Panels preparedPanels;
    float preparedScale = 0.0f;
    float baseGlowX = std::numeric_limits<float>::quiet_NaN();
    float paintedTime = -1.0f; // the clock at the last paint; negative before the first

    // A glass panel's shapes, ready to fill.
    struct Glass
    {
        juce::Rectangle<float> area;
        juce::Path body, outline;
    };

    PixelLayer backdrop;             // the gradient
    PixelLayer glow;                 // the glow, centred on x = 0
    PixelLayer base;                 // gradient, glow and the rows every wave covers whole
    std::array<Glass, 3> glass;

    // The shapes of each panel's top and bottom corner rows, as the renderer's edge tables in the
    // target's pixels, for the transform they were made for.
    struct CornerShapes
    {
        juce::EdgeTable body, sheen, outline;
    };

    std::vector<CornerShapes> corners;
    juce::AffineTransform cornersTransform;
    std::array<juce::Path, 4> wavePaths; // the waves of the last frame, their storage kept
    std::array<PixelLayer, 2> texts; // the title, the version
};
