#include "editor/WaveDisplay.h"

#include "editor/DirectPixels.h"
#include "editor/Palette.h"
#include "engine/VossmereAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// The plot's fixed insets inside the panel.
constexpr float kPlotLeft = 10.0f;
constexpr float kPlotTop = 12.0f;

// Handles grab the pointer when it is strictly closer than this, in pixels.
constexpr float kHandleReach = 7.0f;

// The bands span 40 Hz to 16 kHz, a ratio of 400.
constexpr double kLowestBandHz = 40.0;
constexpr double kBandSpan = 400.0;

constexpr int kNumBubbles = 18;
constexpr int kNumCurvePoints = 256;

// Below 0 gives 0, otherwise the smaller of 1 and the value.
template <typename T>
T clampUnit (T value)
{
    return value < T (0) ? T (0) : std::min (T (1), value);
}

// The parameters that a drag of each mode changes, in the order their gestures begin and end.
juce::StringArray gestureParameters (int mode)
{
    switch (mode)
    {
        case 1:  return { "offset", "gravity" };
        case 2:  return { "areaLow" };
        case 3:  return { "areaHigh" };
        default: return {};
    }
}
} // namespace

WaveDisplay::WaveDisplay (VossmereAudioProcessor& processor)
    : audioProcessor (processor),
      apvts (processor.apvts)
{
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
}

juce::Rectangle<float> WaveDisplay::plotArea() const
{
    return getLocalBounds().toFloat().reduced (kPlotLeft, kPlotTop).withTrimmedBottom (8.0f);
}

float WaveDisplay::freqToX (double hz) const
{
    const auto plot = plotArea();
    const auto ratio = clampUnit (std::log (hz / kLowestBandHz) / std::log (kBandSpan));
    return plot.getX() + plot.getWidth() * (float) ratio;
}

double WaveDisplay::xToFreq (float x) const
{
    const auto plot = plotArea();
    const auto t = (double) ((x - plot.getX()) / plot.getWidth());

    if (t <= 0.0)
        return 20.0;

    if (t >= 1.0)
        return 20000.0;

    return kLowestBandHz * std::pow (kBandSpan, t);
}

int WaveDisplay::dragModeAt (float x) const
{
    const auto xLow = freqToX (plainValue ("areaLow"));
    const auto xHigh = freqToX (plainValue ("areaHigh"));

    if (std::abs (x - xLow) < kHandleReach)
        return 2;

    if (std::abs (x - xHigh) < kHandleReach)
        return 3;

    return 1;
}

void WaveDisplay::setPlainValue (const juce::String& parameterId, float value)
{
    if (auto* parameter = apvts.getParameter (parameterId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float WaveDisplay::plainValue (const juce::String& parameterId) const
{
    return apvts.getRawParameterValue (parameterId)->load();
}

float WaveDisplay::levelToY (float decibels) const
{
    const auto plot = plotArea();
    return plot.getBottom() - plot.getHeight() * clampUnit ((decibels + 60.0f) / 66.0f);
}

//==============================================================================
void WaveDisplay::beginGestures (int mode)
{
    for (const auto& id : gestureParameters (mode))
        if (auto* parameter = apvts.getParameter (id))
            parameter->beginChangeGesture();
}

void WaveDisplay::endGestures (int mode)
{
    for (const auto& id : gestureParameters (mode))
        if (auto* parameter = apvts.getParameter (id))
            parameter->endChangeGesture();
}

void WaveDisplay::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (dragModeAt (e.position.x) == 1 ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                                   : juce::MouseCursor::LeftRightResizeCursor);
}

void WaveDisplay::mouseDown (const juce::MouseEvent& e)
{
    dragMode = dragModeAt (e.position.x);
    dragStartOffset = plainValue ("offset");
    dragStartGravity = plainValue ("gravity");
    beginGestures (dragMode);
}

void WaveDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == 1)
    {
        // Relative to the press: one plot width turns the wave once, one plot height up adds 1 to
        // gravity.
        const auto plot = plotArea();
        const auto offset = (float) e.getDistanceFromDragStartX() / plot.getWidth() + dragStartOffset;
        const auto gravity = dragStartGravity - (float) e.getDistanceFromDragStartY() / plot.getHeight();

        setPlainValue ("offset", offset - std::floor (offset));
        setPlainValue ("gravity", clampUnit (gravity));
    }
    else if (dragMode == 2)
    {
        // A dragged edge stops at the other one.
        setPlainValue ("areaLow", (float) std::min (xToFreq (e.position.x), (double) plainValue ("areaHigh")));
    }
    else if (dragMode == 3)
    {
        setPlainValue ("areaHigh", (float) std::max (xToFreq (e.position.x), (double) plainValue ("areaLow")));
    }
}

void WaveDisplay::mouseUp (const juce::MouseEvent&)
{
    endGestures (dragMode);
    dragMode = 0;
}

void WaveDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    // JUCE delivers the double-click after the second press was released, so its gesture is over;
    // the resets are single changes without one.
    switch (dragModeAt (e.position.x))
    {
        case 2:
            setPlainValue ("areaLow", 20.0f);
            break;
        case 3:
            setPlainValue ("areaHigh", 20000.0f);
            break;
        default:
            setPlainValue ("offset", 0.0f);
            setPlainValue ("gravity", 0.5f);
            break;
    }
}

//==============================================================================
void WaveDisplay::paint (juce::Graphics& g)
{
    const auto time = timeSeconds();

    // Where it can, the cached drawing fills straight into the target's pixels, with the renderer's
    // own edge tables and arithmetic: the same pixels for less work. The reference drawing goes
    // through g alone.
    std::optional<DirectPixels> direct;

    if (cachedDrawing)
        if (direct.emplace (g); ! *direct)
            direct.reset();

    auto* pixels = direct ? &*direct : nullptr;

    if (pixels != nullptr)
        prepareShapes (pixels->transform(), g.getInternalContext().getPhysicalPixelScaleFactor());

    paintPanel (g, pixels);

    advanceBubbles (time);
    paintBubbles (g, pixels);
    paintBandBars (g, pixels);
    paintWave (g, pixels);

    const auto lowHz = plainValue ("areaLow");
    const auto highHz = plainValue ("areaHigh");
    paintZone (g, pixels, lowHz, highHz);

    // The border lies apart from the readout, inside the plot, so it can go first.
    const auto borderColour = kWhite.withAlpha ((juce::uint8) 18);

    if (pixels != nullptr)
        fillKeptShape (*pixels, border, *borderTable, RowColours (borderColour));

    direct.reset();
    paintReadout (g, lowHz, highHz);

    if (pixels == nullptr)
    {
        g.setColour (borderColour);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 10.0f, 1.0f);
    }
}

void WaveDisplay::paintPanel (juce::Graphics& g, DirectPixels* pixels) const
{
    const auto plot = plotArea();
    const auto gradient = juce::ColourGradient::vertical (juce::Colour (0xd0061a22), 0.0f,
                                                          juce::Colour (0xe0010608), (float) getHeight());

    if (pixels != nullptr)
    {
        fillKeptShape (*pixels, panelShape, *panelTable, RowColours (gradient, pixels->transform()));
    }
    else
    {
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
    }

    // The lines g.drawHorizontalLine and g.drawVerticalLine fill.
    const auto gridColour = kWhite.withAlpha (0.045f);
    g.setColour (gridColour);

    const auto gridLine = [&] (juce::Rectangle<float> line)
    {
        if (pixels == nullptr || ! pixels->fillRect (line, RowColours (gridColour)))
            g.fillRect (line);
    };

    for (const auto decibels : { 0.0f, -20.0f, -40.0f })
        if (plot.getX() < plot.getRight())
            gridLine ({ plot.getX(), (float) (int) levelToY (decibels), plot.getWidth(), 1.0f });

    for (const auto hz : { 100.0, 1000.0, 10000.0 })
        if (plot.getY() < plot.getBottom())
            gridLine ({ (float) (int) freqToX (hz), plot.getY(), 1.0f, plot.getHeight() });

    g.setFont (makeFont (8.5f, true, 0.1f));
    g.setColour (kMuted.withAlpha ((juce::uint8) 153));

    const std::pair<double, const char*> labels[] { { 100.0, "100" }, { 1000.0, "1K" }, { 10000.0, "10K" } };

    for (const auto& [hz, text] : labels)
        g.drawText (text, juce::Rectangle<float> (freqToX (hz) - 20.0f, plot.getBottom() + 2.0f, 40.0f, 10.0f),
                    juce::Justification::centred, true);
}

void WaveDisplay::prepareShapes (const juce::AffineTransform& toTarget, float scale)
{
    // The edge tables of the panel's and the border's outlines, made over the display's target pixels
    // for one transform to the target. They serve only that transform: the same outline a whole pixel
    // away can flatten its curves a little differently. Paints elsewhere (a window's repaint can
    // move its origin from frame to frame) fill the paths; a new size, scale or place within a pixel
    // makes the tables again.
    const auto shift = juce::Point<float> (toTarget.getTranslationX() - shapesTransform.getTranslationX(),
                                           toTarget.getTranslationY() - shapesTransform.getTranslationY());
    const auto sameGrid = toTarget.mat00 == shapesTransform.mat00 && toTarget.mat01 == shapesTransform.mat01
                       && toTarget.mat10 == shapesTransform.mat10 && toTarget.mat11 == shapesTransform.mat11
                       && shift.x == std::round (shift.x) && shift.y == std::round (shift.y)
                       && std::abs (shift.x) < 1.0e6f && std::abs (shift.y) < 1.0e6f;

    if (panelTable && sameGrid && shapesBounds == getLocalBounds())
    {
        shapesShift = shift.toInt();
        return;
    }

    shapesTransform = toTarget;
    shapesBounds = getLocalBounds();
    ++shapesMade;
    shapesArea = shapesBounds.toFloat().transformedBy (toTarget).getSmallestIntegerContainer();
    shapesShift = {};

    // The paths g.fillRoundedRectangle and g.drawRoundedRectangle fill.
    panelShape.clear();
    panelShape.addRoundedRectangle (shapesBounds.toFloat(), 10.0f);
    panelTable.emplace (shapesArea, panelShape, toTarget);

    juce::Path edge;
    edge.addRoundedRectangle (shapesBounds.toFloat().reduced (0.5f), 10.0f);
    juce::PathStrokeType (1.0f).createStrokedPath (border, edge, {}, scale);
    borderTable.emplace (shapesArea, border, toTarget);
}

void WaveDisplay::fillKeptShape (DirectPixels& pixels, const juce::Path& path, const juce::EdgeTable& table,
                                 const RowColours& fill) const
{
    // For the transform it was made for, and when the clip's bounds are the display's own pixels, as
    // when the whole display is repainted, the kept table is the one the renderer would build.
    if (shapesShift.isOrigin() && pixels.clipBounds() == shapesArea)
    {
        auto kept = table;
        pixels.fillEdgeTable (kept, fill);
    }
    else
    {
        pixels.fillPath (path, fill);
    }
}

void WaveDisplay::advanceBubbles (float time)
{
    const auto loudness = clampUnit (2.0f * audioProcessor.outputLevel.load (std::memory_order_relaxed));
    const auto loudnessSpeed = 0.08 * (double) loudness;

    // The first paint, and the first after the clock wraps, start from where a steady level would
    // have brought the bubbles, so at a steady level they sit where the clock alone puts them.
    if (time < bubbleClock)
        loudnessRise = loudnessSpeed * (double) time;
    else
        loudnessRise += loudnessSpeed * (double) (time - bubbleClock);

    loudnessRise -= std::floor (loudnessRise);
    bubbleClock = time;
}

float WaveDisplay::bubbleRise (int index) const
{
    const auto time = bubbleClock == std::numeric_limits<float>::max() ? 0.0f : bubbleClock;
    const auto i = (float) index;
    const auto rise = noiseHash (i + 7.7f) + time * (0.04f + 0.06f * noiseHash (i + 3.1f)) + (float) loudnessRise;
    return rise - std::floor (rise);
}

void WaveDisplay::paintBubbles (juce::Graphics& g, DirectPixels* pixels)
{
    // Each bubble's place, size and speed come from fixed hashes of its index.
    const auto plot = plotArea();

    for (int i = 0; i < kNumBubbles; ++i)
    {
        const auto index = (float) i;
        const auto rise = bubbleRise (i);
        const auto x = plot.getX() + plot.getWidth() * noiseHash (index) + 4.0f * std::sin (index + 1.3f * bubbleClock);
        const auto y = plot.getBottom() - plot.getHeight() * rise;
        const auto radius = 0.8f + 1.8f * noiseHash (index + 1.3f);

        const juce::Rectangle<float> bubble (x - radius, y - radius, 2.0f * radius, 2.0f * radius);
        const auto colour = kAccent.withAlpha (0.18f * std::sin (juce::MathConstants<float>::pi * rise));

        if (pixels != nullptr)
        {
            // The ring g.drawEllipse fills for a circle.
            shape.clear();
            shape.addEllipse (bubble.expanded (0.4f));
            shape.addEllipse (bubble.reduced (0.4f));
            shape.setUsingNonZeroWinding (false);
            pixels->fillPath (shape, RowColours (colour));
            continue;
        }

        g.setColour (colour);
        g.drawEllipse (bubble, 0.8f);
    }
}

void WaveDisplay::paintBandBars (juce::Graphics& g, DirectPixels* pixels) const
{
    // The published count never exceeds the published levels; the bound keeps the reads inside them.
    const auto count = std::min (audioProcessor.displayBandCount.load (std::memory_order_relaxed),
                                 (int) audioProcessor.bandLevels.size());

    if (count <= 0)
        return;

    const auto plot = plotArea();
    const auto bottom = plot.getBottom();
    const auto barWidth = std::max (plot.getWidth() / (float) count * 0.42f, 1.2f);


    for (int k = 0; k < count; ++k)
    {
        const auto level = audioProcessor.bandLevels[(size_t) k].load (std::memory_order_relaxed);
        const auto decibels = level > 0.0f ? std::max (20.0f * std::log10 (level), -100.0f) : -100.0f;
        const auto top = levelToY (decibels);

        // The bands are spaced evenly in log frequency, so the bars are evenly spaced too.
        const auto position = count == 1 ? 0.5 : (double) k / (double) (count - 1);
        const auto x = freqToX (kLowestBandHz * std::pow (kBandSpan, position));
        const auto colour = (k % 2 == 0) ? kAccent : kCoral;

        const auto gradient = juce::ColourGradient::vertical (colour.withAlpha ((juce::uint8) 140), top,
                                                             colour.withAlpha ((juce::uint8) 5), bottom);
        const juce::Rectangle<float> bar (x - barWidth / 2.0f, top, barWidth, bottom - top);

        // The renderer builds a gradient table and an edge table for every bar; the bar's rows are
        // filled straight from its coverage instead.
        if (pixels != nullptr)
        {
            pixels->fillRect (bar, RowColours (gradient, pixels->transform()));
        }
        else
        {
            g.setGradientFill (gradient);
            g.fillRect (bar);
        }

        g.setColour (colour);
        g.fillRect (x - barWidth / 2.0f, top, barWidth, 1.5f);
    }
}

void WaveDisplay::paintWave (juce::Graphics& g, DirectPixels* pixels)
{
    const auto plot = plotArea();
    const auto depth = plainValue ("depth");

    const auto& published = audioProcessor.displayWaveParams;
    WaveParams params;
    params.multiply = published[0].load (std::memory_order_relaxed);
    params.ripple = published[1].load (std::memory_order_relaxed);
    params.scan = published[2].load (std::memory_order_relaxed);
    params.offset = published[3].load (std::memory_order_relaxed);
    params.invert = published[4].load (std::memory_order_relaxed);
    params.gravity = published[5].load (std::memory_order_relaxed);

    waveShape.prepare (audioProcessor.displayPhase.load (std::memory_order_relaxed), params);

    // The attenuation the engine gives a band at each position, before the zone and smoothing.
    curve.clear();
    curveFill.clear();

    for (int i = 0; i < kNumCurvePoints; ++i)
    {
        const auto u = (float) i / (float) (kNumCurvePoints - 1);
        const juce::Point<float> point (plot.getX() + plot.getWidth() * u,
                                        levelToY (-depth * (1.0f - waveShape.evaluate (u))));

        if (i == 0)
        {
            curve.startNewSubPath (point);
            curveFill.startNewSubPath (point);
        }
        else
        {
            curve.lineTo (point);
            curveFill.lineTo (point);
        }
    }

    curveFill.lineTo (plot.getRight(), plot.getBottom());
    curveFill.lineTo (plot.getX(), plot.getBottom());
    curveFill.closeSubPath();

    const auto gradient = juce::ColourGradient::vertical (kAccent.withAlpha ((juce::uint8) 76), plot.getY(),
                                                          kTealDeep.withAlpha ((juce::uint8) 5), plot.getBottom());
    const juce::PathStrokeType glow (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType line (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto glowColour = kAccent.withAlpha ((juce::uint8) 46);
    const juce::Colour lineColour (0xffe8fffc);

    if (pixels != nullptr)
    {
        // The stroke outlines as g.strokePath makes them.
        const auto accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();
        pixels->fillPath (curveFill, RowColours (gradient, pixels->transform()));

        glow.createStrokedPath (shape, curve, {}, accuracy);
        pixels->fillPath (shape, RowColours (glowColour));

        line.createStrokedPath (shape, curve, {}, accuracy);
        pixels->fillPath (shape, RowColours (lineColour));
        return;
    }

    g.setGradientFill (gradient);
    g.fillPath (curveFill);
    g.setColour (glowColour);
    g.strokePath (curve, glow);
    g.setColour (lineColour);
    g.strokePath (curve, line);
}

void WaveDisplay::paintZone (juce::Graphics& g, DirectPixels* pixels, float lowHz, float highHz)
{
    // The edges are not reordered: with areaLow above areaHigh each shade still starts at its own
    // handle, and the two overlap between them.
    const auto plot = plotArea();
    const auto xLow = freqToX (lowHz);
    const auto xHigh = freqToX (highHz);

    g.setColour (kBlack.withAlpha ((juce::uint8) 128));

    if (xLow > plot.getX())
        g.fillRect (plot.getX() - 4.0f, plot.getY(), xLow - plot.getX() + 4.0f, plot.getHeight());

    if (plot.getRight() > xHigh)
        g.fillRect (xHigh, plot.getY(), plot.getRight() - xHigh + 4.0f, plot.getHeight());

    // The handles' edge tables are kept while the zone and the display's outlines stay as they are.
    const auto keptHandles = handleTables[0].has_value() && keptZone == juce::Point<float> (xLow, xHigh)
                          && keptZoneShapes == shapesMade;

    if (pixels != nullptr && ! keptHandles)
    {
        keptZone = { xLow, xHigh };
        keptZoneShapes = shapesMade;
    }

    for (const auto& [index, x] : { std::pair { 0, xLow }, std::pair { 2, xHigh } })
    {
        g.setColour (kCoral.withAlpha ((juce::uint8) 64));
        g.fillRect (x - 1.5f, plot.getY(), 3.0f, plot.getHeight());

        const juce::Line<float> line (x, plot.getY(), x, plot.getBottom());
        const juce::Rectangle<float> knob (x - 3.5f, plot.getY() - 3.5f, 7.0f, 7.0f);

        if (pixels != nullptr)
        {
            // The paths g.drawLine and g.fillEllipse fill.
            handleShapes[index].clear();
            handleShapes[index].addLineSegment (line, 1.0f);
            handleShapes[index + 1].clear();
            handleShapes[index + 1].addEllipse (knob);

            for (const auto part : { index, index + 1 })
            {
                if (! keptHandles)
                    handleTables[(size_t) part].emplace (shapesArea, handleShapes[part], shapesTransform);

                fillKeptShape (*pixels, handleShapes[part], *handleTables[(size_t) part], RowColours (kCoral));
            }

            continue;
        }

        g.setColour (kCoral);
        g.drawLine (line, 1.0f);
        g.fillEllipse (knob);
    }
}

void WaveDisplay::paintReadout (juce::Graphics& g, float lowHz, float highHz) const
{
    if (dragMode == 0)
        return;

    const auto text = dragMode == 1 ? waveReadoutText (plainValue ("offset"), plainValue ("gravity"))
                                    : zoneEdgeReadoutText (dragMode == 2 ? lowHz : highHz);

    g.setColour (dragMode == 1 ? kText : kCoral);
    g.setFont (makeFont (9.5f, true, 0.1f));
    g.drawText (text, plotArea().reduced (6.0f, 4.0f), juce::Justification::topRight, true);
}

//==============================================================================
juce::String waveReadoutText (float offset, float gravity)
{
    return "OFFSET " + juce::String (juce::roundToInt (100.0f * offset)) + "%   "
         + "GRAVITY " + juce::String (juce::roundToInt (100.0f * gravity)) + "%";
}

juce::String zoneEdgeReadoutText (float hz)
{
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, 1) + " kHz";

    return juce::String (juce::roundToInt (hz)) + " Hz";
}
