#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/WaveShape.h"

#include <array>
#include <limits>
#include <optional>

class DirectPixels;
class RowColours;
class VossmereAudioProcessor;

// The editor's central picture: band bars, the wave they follow, rising bubbles and the frequency
// zone with its two edge handles. It is also a controller: dragging the wave body moves "offset"
// (horizontally) and "gravity" (vertically), dragging a handle moves "areaLow" or "areaHigh", and a
// double-click resets what was hit.
//
// It has no timer: the editor repaints it with everything else, and every paint reads the
// processor's published values afresh. The curve shows the wave after modulation, while the drags
// and their readout work on the parameters themselves.
class WaveDisplay : public juce::Component
{
public:
    explicit WaveDisplay (VossmereAudioProcessor& processor);
    ~WaveDisplay() override = default;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    // The plot inside the panel, leaving a strip at the bottom for the frequency labels.
    juce::Rectangle<float> plotArea() const;

    // 40 Hz sits on the plot's left edge and 16 kHz on its right edge, like the bands; frequencies
    // outside that range stick to the edges.
    float freqToX (double hz) const;

    // The inverse of freqToX inside the plot. At or beyond either edge it jumps to the parameters'
    // limits, 20 Hz and 20 kHz, so that a handle dragged out of the plot reaches the end of its range.
    double xToFreq (float x) const;

    // 2 near the "areaLow" handle, 3 near the "areaHigh" handle, else 1 (the wave body). The low
    // handle wins when both are within reach, so two handles on top of each other can still be split.
    int dragModeAt (float x) const;

    // Sets a parameter from a plain value, snapped to its range, and tells the host. Gestures are
    // the caller's business.
    void setPlainValue (const juce::String& parameterId, float plainValue);

    // Off, every paint draws through g alone, building every shape afresh: the reference the
    // cached drawing (kept outlines, fills straight into the target's pixels) is tested against.
    // On by default.
    void setCachedDrawing (bool shouldCache) noexcept { cachedDrawing = shouldCache; }

    // How far bubble `index` has risen at the last paint: 0 on the plot's floor, just under 1 at its top.
    float bubbleRise (int index) const;

private:
    float plainValue (const juce::String& parameterId) const;
    float levelToY (float decibels) const;
    void beginGestures (int mode);
    void endGestures (int mode);

    void paintPanel (juce::Graphics& g, DirectPixels* pixels) const;
    void prepareShapes (const juce::AffineTransform& toTarget, float scale);
    void fillKeptShape (DirectPixels& pixels, const juce::Path& path, const juce::EdgeTable& table,
                        const RowColours& fill) const;
    void advanceBubbles (float time);
    void paintBubbles (juce::Graphics& g, DirectPixels* pixels);
    void paintBandBars (juce::Graphics& g, DirectPixels* pixels) const;
    void paintWave (juce::Graphics& g, DirectPixels* pixels);
    void paintZone (juce::Graphics& g, DirectPixels* pixels, float lowHz, float highHz);
    void paintReadout (juce::Graphics& g, float lowHz, float highHz) const;

    VossmereAudioProcessor& audioProcessor;
    juce::AudioProcessorValueTreeState& apvts;
    WaveShape waveShape;
    int dragMode = 0; // 0 none, 1 wave body, 2 low handle, 3 high handle
    float dragStartOffset = 0.0f;
    float dragStartGravity = 0.0f;

    // The output level speeds the bubbles up. Its share of their rise is summed paint by paint, so
    // that a change of level changes their speed and never their place.
    float bubbleClock = std::numeric_limits<float>::max(); // the clock at the last paint
    double loudnessRise = 0.0;                                 // in plot heights, wrapped into [0, 1)

    // The outlines of the panel and the border never move: their edge tables are made once per
    // size, scale and place within a target pixel.
    bool cachedDrawing = true;
    juce::Path panelShape, border;
    std::optional<juce::EdgeTable> panelTable, borderTable;
    juce::AffineTransform shapesTransform; // from the display to the target, when they were made
    juce::Rectangle<int> shapesArea;       // the target pixels the display covered then
    juce::Rectangle<int> shapesBounds;
    juce::Point<int> shapesShift;          // how far the display lies from there in this paint
    int shapesMade = 0;                    // counts the times they were made

    // The zone handles' lines and knobs, and their edge tables for the handles' places at keptZone.
    juce::Path handleShapes[4];
    std::array<std::optional<juce::EdgeTable>, 4> handleTables;
    juce::Point<float> keptZone;
    int keptZoneShapes = 0;

    // The wave curve, its filled area, and a shape to fill (a stroke's outline, a bubble), made
    // afresh at every paint; members only so that their storage is kept.
    juce::Path curve, curveFill, shape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveDisplay)
};

// The texts shown in the display's top-right corner during a drag.
juce::String waveReadoutText (float offset, float gravity);
juce::String zoneEdgeReadoutText (float hz);
