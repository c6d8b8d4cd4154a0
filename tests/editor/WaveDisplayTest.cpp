#include <gtest/gtest.h>

#include "editor/Palette.h"
#include "editor/WaveDisplay.h"
#include "engine/VossmereAudioProcessor.h"
#include "tests/editor/EditorProbe.h"

#include <cmath>
#include <vector>

namespace
{
// Records what the host would see: gesture begins and ends and value changes, by parameter ID.
struct HostRecorder : juce::AudioProcessorListener
{
    std::vector<juce::String> events;

    static juce::String idOf (juce::AudioProcessor* p, int index)
    {
        return dynamic_cast<juce::AudioProcessorParameterWithID*> (p->getParameters()[index])->paramID;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float) override
    {
        events.push_back ("set " + idOf (p, index));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        events.push_back ("begin " + idOf (p, index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        events.push_back ("end " + idOf (p, index));
    }
};

using Events = std::vector<juce::String>;

class WaveDisplayTest : public testing::Test
{
protected:
    WaveDisplayTest()
    {
        display.setSize (420, 208);
        processor.addListener (&recorder);
    }

    ~WaveDisplayTest() override { processor.removeListener (&recorder); }

    float value (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
    void set (const char* id, float plain) { display.setPlainValue (id, plain); }

    juce::MouseEvent mouse (float x, float y, float downX, float downY, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &display, &display, now, { downX, downY }, now, clicks, x != downX || y != downY };
    }

    void press (float x, float y) { display.mouseDown (mouse (x, y, x, y)); }
    void drag (float x, float y, float fromX, float fromY) { display.mouseDrag (mouse (x, y, fromX, fromY)); }
    void release (float x, float y) { display.mouseUp (mouse (x, y, x, y)); }
    void doubleClick (float x, float y) { display.mouseDoubleClick (mouse (x, y, x, y, 2)); }

    // Paints over an opaque grey, as the editor's backdrop would lie behind the translucent panel.
    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff606060));
        display.paint (g);
        return image;
    }

    VossmereAudioProcessor processor;
    WaveDisplay display { processor };
    HostRecorder recorder;
};

int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// Bubbles follow the wall clock, so two renders differ wherever one moved in between. An outline is
// kAccent at alpha 46 at most, which shifts a channel by no more than 41; what is tested here
// changes pixels by far more.
constexpr int kBubbleNoise = 45;

int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

double columnBrightness (const juce::Image& image, int x)
{
    double sum = 0.0;

    for (int y = 20; y < 180; ++y)
        sum += brightness (image.getPixelAt (x, y));

    return sum;
}
} // namespace

TEST_F (WaveDisplayTest, MapsFrequenciesAcrossThePlotAndClampsAtItsEdges)
{
    EXPECT_EQ (display.plotArea(), juce::Rectangle<float> (10.0f, 12.0f, 400.0f, 176.0f));

    const std::pair<double, float> toX[] { { 20.0, 10.0f },     { 40.0, 10.0f },     { 800.0, 210.0f },
                                           { 16000.0, 410.0f }, { 20000.0, 410.0f }, { 1.0, 10.0f } };

    for (auto [hz, x] : toX)
        EXPECT_NEAR (display.freqToX (hz), x, 1.0e-3f) << hz;

    // Inside the plot the inverse runs from 40 Hz to 16 kHz; at or past an edge it jumps to the
    // parameters' limits.
    const std::pair<float, double> toFreq[] { { 10.0f, 20.0 },     { -50.0f, 20.0 },  { 210.0f, 800.0 },
                                              { 410.0f, 20000.0 }, { 900.0f, 20000.0 } };

    for (auto [x, hz] : toFreq)
        EXPECT_NEAR (display.xToFreq (x), hz, 1.0e-3 * hz) << x;

    EXPECT_GT (display.xToFreq (10.01f), 40.0);
    EXPECT_LT (display.xToFreq (409.99f), 16000.0);

    display.setSize (15, 20);
    EXPECT_EQ (display.plotArea(), juce::Rectangle<float> (10.0f, 12.0f, 0.0f, 0.0f));
}

TEST_F (WaveDisplayTest, HandlesGrabWithinSevenPixelsAndTheLowHandleWins)
{
    // Default zone: handles on the plot's edges, at 10 and 410.
    const std::pair<float, int> cases[] { { 16.99f, 2 }, { 17.0f, 1 },    { 3.01f, 2 },  { 3.0f, 1 },
                                          { 403.0f, 1 }, { 403.01f, 3 }, { 416.9f, 3 }, { 200.0f, 1 } };

    for (auto [x, mode] : cases)
        EXPECT_EQ (display.dragModeAt (x), mode) << x;

    set ("areaLow", 800.0f);
    set ("areaHigh", 800.0f);
    EXPECT_EQ (display.dragModeAt (210.0f), 2);
    EXPECT_EQ (display.dragModeAt (216.5f), 2);
    EXPECT_EQ (display.dragModeAt (218.0f), 1);

    display.mouseMove (mouse (218.0f, 50.0f, 218.0f, 50.0f));
    EXPECT_TRUE (display.getMouseCursor() == juce::MouseCursor::UpDownLeftRightResizeCursor);
    display.mouseMove (mouse (212.0f, 50.0f, 212.0f, 50.0f));
    EXPECT_TRUE (display.getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor);
}

TEST_F (WaveDisplayTest, BodyDragWrapsOffsetAndClampsGravityInOneGesture)
{
    set ("offset", 0.9f);
    set ("gravity", 0.5f);
    recorder.events.clear();

    press (200.0f, 100.0f);
    drag (280.0f, 100.0f, 200.0f, 100.0f); // 0.2 plot widths to the right
    EXPECT_NEAR (value ("offset"), 0.1f, 1.0e-4f);
    EXPECT_NEAR (value ("gravity"), 0.5f, 1.0e-6f);

    drag (160.0f, 56.0f, 200.0f, 100.0f); // a tenth of a width left, a quarter height up
    EXPECT_NEAR (value ("offset"), 0.8f, 1.0e-4f);
    EXPECT_NEAR (value ("gravity"), 0.75f, 1.0e-4f);

    drag (200.0f, -5000.0f, 200.0f, 100.0f);
    EXPECT_EQ (value ("gravity"), 1.0f);
    drag (200.0f, 5000.0f, 200.0f, 100.0f);
    EXPECT_EQ (value ("gravity"), 0.0f);
    release (200.0f, 5000.0f);

    ASSERT_GE (recorder.events.size(), 4u);
    EXPECT_EQ (Events (recorder.events.begin(), recorder.events.begin() + 2),
               (Events { "begin offset", "begin gravity" }));
    EXPECT_EQ (Events (recorder.events.end() - 2, recorder.events.end()), (Events { "end offset", "end gravity" }));
    EXPECT_EQ (recorder.events[2], "set offset");
    EXPECT_EQ (recorder.events[3], "set gravity");
}

TEST_F (WaveDisplayTest, HandleDragsFollowThePointerAndCannotCross)
{
    // A handle pressed on its edge, then dragged to each x in turn: the value it takes. A dragged
    // edge stops at the other one; out of the plot it reaches the end of the range; inside the plot
    // it never leaves 40 Hz to 16 kHz.
    struct Case
    {
        const char* dragged;
        const char* other;
        float otherHz;
        float pressX;
        std::vector<std::pair<float, double>> drags;
    };

    const Case cases[] {
        { "areaLow", "areaHigh", 1000.0f, 10.0f,
          { { 400.0f, 1000.0 }, { 210.0f, 800.0 }, { 10.5f, 40.0 * std::pow (400.0, 0.5 / 400.0) }, { -50.0f, 20.0 } } },
        { "areaHigh", "areaLow", 500.0f, 410.0f,
          { { 20.0f, 500.0 }, { 210.0f, 800.0 }, { 409.5f, 40.0 * std::pow (400.0, 399.5 / 400.0) }, { 450.0f, 20000.0 } } },
    };

    for (const auto& c : cases)
    {
        set ("areaLow", 20.0f);
        set ("areaHigh", 20000.0f);
        set (c.other, c.otherHz);

        press (c.pressX, 60.0f);

        for (auto [x, hz] : c.drags)
        {
            drag (x, 60.0f, c.pressX, 60.0f);
            EXPECT_NEAR (value (c.dragged), hz, 0.05 + 1.0e-4 * hz) << c.dragged << " at " << x;
        }

        release (c.drags.back().first, 60.0f);
        EXPECT_NEAR (value (c.other), c.otherHz, 0.01f);
    }
}

TEST_F (WaveDisplayTest, PressAndReleaseBracketOneGestureAndChangeNothing)
{
    set ("offset", 0.3f);
    set ("gravity", 0.7f);
    set ("areaLow", 630.0f);
    set ("areaHigh", 5000.0f);

    const auto lowX = display.freqToX (value ("areaLow"));
    const auto highX = display.freqToX (value ("areaHigh"));

    const std::pair<float, Events> cases[] {
        { 100.0f, { "begin offset", "begin gravity", "end offset", "end gravity" } },
        { lowX + 3.0f, { "begin areaLow", "end areaLow" } },
        { highX - 3.0f, { "begin areaHigh", "end areaHigh" } },
    };

    for (const auto& [x, expected] : cases)
    {
        recorder.events.clear();
        press (x, 150.0f);
        release (x, 150.0f);
        EXPECT_EQ (recorder.events, expected) << x;
    }

    EXPECT_NEAR (value ("offset"), 0.3f, 1.0e-6f);
    EXPECT_NEAR (value ("gravity"), 0.7f, 1.0e-6f);
    EXPECT_NEAR (value ("areaLow"), 630.0f, 0.01f);
    EXPECT_NEAR (value ("areaHigh"), 5000.0f, 0.01f);
}

TEST_F (WaveDisplayTest, DoubleClickResetsWhatWasHitWithoutAGesture)
{
    const auto prepare = [this]
    {
        set ("offset", 0.3f);
        set ("gravity", 0.7f);
        set ("areaLow", 630.0f);
        set ("areaHigh", 5000.0f);
        recorder.events.clear();
    };

    prepare();
    doubleClick (display.freqToX (630.0) + 2.0f, 100.0f);
    EXPECT_EQ (recorder.events, (Events { "set areaLow" }));
    EXPECT_NEAR (value ("areaLow"), 20.0f, 0.01f);
    EXPECT_NEAR (value ("areaHigh"), 5000.0f, 0.01f);

    prepare();
    doubleClick (display.freqToX (5000.0) - 2.0f, 100.0f);
    EXPECT_EQ (recorder.events, (Events { "set areaHigh" }));
    EXPECT_NEAR (value ("areaHigh"), 20000.0f, 0.01f);
    EXPECT_NEAR (value ("areaLow"), 630.0f, 0.01f);

    prepare();
    doubleClick (300.0f, 100.0f);
    EXPECT_EQ (recorder.events, (Events { "set offset", "set gravity" }));
    EXPECT_EQ (value ("offset"), 0.0f);
    EXPECT_EQ (value ("gravity"), 0.5f);
    EXPECT_NEAR (value ("areaLow"), 630.0f, 0.01f);
}

TEST_F (WaveDisplayTest, SetPlainValueSnapsToTheRangeAndIgnoresUnknownIds)
{
    set ("areaLow", 5.0f);
    EXPECT_EQ (value ("areaLow"), 20.0f);
    set ("gravity", 3.0f);
    EXPECT_EQ (value ("gravity"), 1.0f);

    recorder.events.clear();
    set ("noSuchParameter", 1.0f);
    EXPECT_TRUE (recorder.events.empty());
}

TEST (WaveDisplayReadout, Texts)
{
    EXPECT_EQ (waveReadoutText (0.25f, 0.5f), "OFFSET 25%   GRAVITY 50%");
    EXPECT_EQ (waveReadoutText (0.125f, 1.0f), "OFFSET 12%   GRAVITY 100%"); // halves go to even

    const std::pair<float, const char*> edges[] { { 20000.0f, "20.0 kHz" }, { 630.0f, "630 Hz" },
                                                  { 1000.0f, "1.0 kHz" },   { 1260.0f, "1.3 kHz" },
                                                  { 20.0f, "20 Hz" },       { 999.6f, "1000 Hz" } };

    for (auto [hz, text] : edges)
        EXPECT_EQ (zoneEdgeReadoutText (hz), text) << hz;
}

TEST_F (WaveDisplayTest, ReadoutShowsOnlyWhileDragging)
{
    const auto readoutPixelsChanged = [] (const juce::Image& a, const juce::Image& b)
    {
        int changed = 0;

        for (int y = 16; y < 30; ++y)
            for (int x = 200; x < 404; ++x)
                if (channelDifference (a.getPixelAt (x, y), b.getPixelAt (x, y)) > kBubbleNoise)
                    ++changed;

        return changed;
    };

    const auto idle = render();

    for (const auto x : { 200.0f, 10.0f })
    {
        press (x, 100.0f);
        EXPECT_GT (readoutPixelsChanged (idle, render()), 20) << x;
        release (x, 100.0f);
        EXPECT_EQ (readoutPixelsChanged (idle, render()), 0) << x;
    }
}

TEST_F (WaveDisplayTest, BandBarsForNoBandAndForOneBand)
{
    set ("depth", 0.0f); // puts the curve flat at 0 dB, well above the bars used here

    // No bands: the levels are not read at all.
    processor.displayBandCount = 0;
    const auto none = render();

    for (auto& level : processor.bandLevels)
        level = 0.0f;

    const auto noneSilent = render();

    for (int y = 12; y < 188; y += 4)
        for (int x = 10; x < 410; x += 4)
            ASSERT_LE (channelDifference (none.getPixelAt (x, y), noneSilent.getPixelAt (x, y)), kBubbleNoise);

    // One band: a single wide bar centred at 800 Hz, the plot's middle; its top at -27 dB lies on
    // row 100 (88 of the plot's 176 rows above the floor).
    processor.displayBandCount = 1;
    processor.bandLevels[0] = std::pow (10.0f, -27.0f / 20.0f);
    const auto one = render();

    const auto barWidth = 400.0f * 0.42f;
    const auto left = (int) std::ceil (210.0f - barWidth / 2.0f);
    const auto right = (int) std::floor (210.0f + barWidth / 2.0f);

    for (const auto x : { left + 1, 210, right - 1 })
    {
        EXPECT_GT (channelDifference (one.getPixelAt (x, 100), none.getPixelAt (x, 100)), 100) << x;
        EXPECT_GT (channelDifference (one.getPixelAt (x, 110), none.getPixelAt (x, 110)), 60) << x;
        EXPECT_LE (channelDifference (one.getPixelAt (x, 97), none.getPixelAt (x, 97)), kBubbleNoise) << x;
    }

    for (const auto x : { left - 2, right + 2 })
        EXPECT_LE (channelDifference (one.getPixelAt (x, 110), none.getPixelAt (x, 110)), kBubbleNoise) << x;
}

TEST_F (WaveDisplayTest, ZoneShadeStartsAtEachHandle)
{
    // The panel's gradient is vertical, so beside the plot two columns match row by row unless one
    // is shaded. Counting rows keeps a passing bubble from deciding.
    const auto columnsDiffer = [] (const juce::Image& image, int x, int reference)
    {
        int rows = 0;

        for (int y = 20; y < 180; y += 10)
            if (channelDifference (image.getPixelAt (x, y), image.getPixelAt (reference, y)) > 8)
                ++rows;

        EXPECT_TRUE (rows <= 2 || rows >= 14) << rows;
        return rows >= 14;
    };
    const auto shadedLeft = [&] (const juce::Image& image) { return columnsDiffer (image, 7, 3); };
    const auto shadedRight = [&] (const juce::Image& image) { return columnsDiffer (image, 413, 416); };

    const auto defaultZone = render();
    EXPECT_FALSE (shadedLeft (defaultZone));
    EXPECT_FALSE (shadedRight (defaultZone));

    set ("areaLow", 630.0f);
    const auto lowAt630 = render();
    EXPECT_TRUE (shadedLeft (lowAt630));
    EXPECT_FALSE (shadedRight (lowAt630));

    // The handle's dot is centred on the plot's top edge, in opaque coral.
    const auto lowX = display.freqToX (value ("areaLow"));
    EXPECT_NEAR ((lowX - 10.0f) / 400.0f, std::log (630.0 / 40.0) / std::log (400.0), 1.0e-4);
    EXPECT_EQ (lowAt630.getPixelAt ((int) lowX, 12), kCoral);

    // Reversed edges: each shade still starts at its own handle, so they overlap between them.
    set ("areaLow", 5000.0f);
    set ("areaHigh", 500.0f);
    const auto reversed = render();
    const auto ratio = [&] (int x) { return columnBrightness (reversed, x) / columnBrightness (defaultZone, x); };

    ASSERT_LT (display.freqToX (500.0), 250.0f);
    ASSERT_GT (display.freqToX (5000.0), 250.0f);
    EXPECT_NEAR (ratio (100), 0.5, 0.03);  // left shade only
    EXPECT_NEAR (ratio (250), 0.25, 0.03); // both
    EXPECT_NEAR (ratio (380), 0.5, 0.03);  // right shade only
}

TEST_F (WaveDisplayTest, PaintsAnyComponentSize)
{
    for (auto [w, h] : { std::pair { 0, 0 }, std::pair { 20, 32 }, std::pair { 15, 300 } })
    {
        display.setSize (w, h);
        juce::Image image (juce::Image::ARGB, std::max (w, 1), std::max (h, 1), true);
        juce::Graphics g (image);
        display.paint (g);
    }
}

// The output level sets how fast the bubbles rise, not where they are: between two paints one tick
// apart, a change of level moves no bubble further than the tick's own rise. (Taken from the clock
// alone, a level change at t = 1234.5 s would move them by some 40 pixels.)
TEST_F (WaveDisplayTest, BubblesKeepTheirPlaceWhenTheLevelChanges)
{
    const auto plotHeight = display.plotArea().getHeight();
    probe::PinnedClock clock (0.0f);

    const auto paintAt = [&] (float time, float outputLevel)
    {
        clock.set (time);
        processor.outputLevel = outputLevel;
        render();

        std::vector<float> rises;

        for (int i = 0; i < 18; ++i)
            rises.push_back (display.bubbleRise (i));

        return rises;
    };

    const std::pair<float, float> levelChanges[] { { 0.0f, 0.5f }, { 0.8f, 0.0f }, { 0.1f, 0.4f } };

    for (const auto& [from, to] : levelChanges)
    {
        const auto before = paintAt (1234.5f, from);
        const auto after = paintAt (1234.533f, to);

        for (size_t i = 0; i < before.size(); ++i)
        {
            // A bubble that leaves the top comes back at the floor, invisible at both ends.
            const auto moved = std::abs (after[i] - before[i]);
            EXPECT_LE (std::min (moved, 1.0f - moved) * plotHeight, 3.0f) << from << " to " << to << ", bubble " << i;
        }
    }
}

// At a steady level the bubbles sit where the clock alone puts them and rise 0.04 to 0.1 plot
// heights a second, 0.08 faster with a loud output (a peak of 0.5 or more).
TEST_F (WaveDisplayTest, AtASteadyLevelBubblesRiseWithTheClock)
{
    probe::PinnedClock clock (0.0f);

    for (const auto level : { 0.0f, 0.25f, 0.5f, 2.0f })
    {
        WaveDisplay fresh (processor);
        fresh.setSize (420, 208);
        processor.outputLevel = level;

        for (const auto time : { 10.0f, 10.033f, 500.0f, 99999.9f })
        {
            clock.set (time);
            juce::Image image (juce::Image::ARGB, 420, 208, true);
            juce::Graphics g (image);
            fresh.paint (g);

            for (int i = 0; i < 18; ++i)
            {
                const auto index = (float) i;
                const auto speed = 0.04f + 0.06f * noiseHash (index + 3.1f) + 0.08f * std::min (2.0f * level, 1.0f);
                const auto expected = std::fmod (noiseHash (index + 7.7f) + (double) time * speed, 1.0);
                const auto difference = std::abs (fresh.bubbleRise (i) - expected);
                EXPECT_LT (std::min (difference, 1.0 - difference), 1.0e-3) << level << " at " << time << ", bubble " << i;
            }
        }
    }
}

// The cached drawing (kept outlines, fills straight into the target's pixels) gives exactly the
// reference drawing's pixels, where the editor places the display: at fractional display scales its
// origin falls inside a target pixel. Bars of many heights, a zone with both shades, a clip that
// cuts through the display, as a partial repaint's would, and the display moved in the target.
TEST_F (WaveDisplayTest, CachedDrawingMatchesTheReferenceAtAnyScale)
{
    probe::PinnedClock clock (12.3f);

    for (int k = 0; k < 64; ++k)
        processor.bandLevels[(size_t) k] = k % 9 == 0 ? 0.0f : std::pow (10.0f, (float) ((k * 37) % 80 - 70) / 20.0f + 0.013f * (float) k);

    set ("areaLow", 499.0f);
    set ("areaHigh", 10700.0f);

    const auto paintAt = [&] (float scale, bool cached, bool partly, juce::Point<int> origin)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (520.0f * scale), juce::roundToInt (300.0f * scale), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff183040));
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (origin);

        juce::RectangleList<int> clip ({ 0, 0, 420, partly ? 150 : 208 });

        if (partly)
            clip.add ({ 200, 150, 220, 58 });

        g.reduceClipRegion (clip);
        display.setCachedDrawing (cached);
        display.paint (g);
        return image;
    };

    // A window's repaint can move the display's origin in the target from one frame to the next.
    const juce::Point<int> origins[] { { 82, 74 }, { 0, 0 }, { 82, 74 } };

    for (const auto scale : { 1.0f, 1.25f, 1.5f, 1.75f, 2.0f })
        for (const auto partly : { false, true })
            for (const auto origin : origins)
        {
            const auto cached = paintAt (scale, true, partly, origin);
            const auto reference = paintAt (scale, false, partly, origin);
            int largest = 0;

            for (int y = 0; y < cached.getHeight(); ++y)
                for (int x = 0; x < cached.getWidth(); ++x)
                {
                    const auto a = cached.getPixelAt (x, y), b = reference.getPixelAt (x, y);
                    largest = std::max ({ largest, channelDifference (a, b), std::abs (a.getAlpha() - b.getAlpha()) });
                }

            EXPECT_EQ (largest, 0) << "scale " << scale << (partly ? ", partly clipped" : "") << ", at "
                                   << origin.toString();
        }
}
