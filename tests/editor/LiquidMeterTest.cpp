/*
 * Feeds a LiquidMeter a shared atomic level and paints it through probe::paint. Each paint moves
 * the displayed level toward a target taken from the level on a -60 to +6 dB scale. The tests
 * trace the rise, the fall, the scale's clamping and the colour of the surface.
 */
#include <gtest/gtest.h>

#include "editor/LiquidMeter.h"
#include "tests/editor/EditorProbe.h"

namespace
{
struct LiquidMeterTest : testing::Test
{
    LiquidMeterTest() { meter.setBounds (0, 0, 10, 22); }

    // Stores the new level, paints once to advance the meter by one step, and returns the
    // displayed level.
    float paintWith (float newLevel)
    {
        level = newLevel;
        probe::paint (meter);
        return meter.getDisplayLevel();
    }

    // Declared before the meter, which is built with a reference to it, so it exists first.
    std::atomic<float> level { 0.0f };
    LiquidMeter meter { level };
};
} // namespace

TEST_F (LiquidMeterTest, RisesQuicklyAndFallsSlowly)
{
    EXPECT_EQ (meter.getDisplayLevel(), 0.0f);

    // 0 dB sits at 60/66 on the -60 to +6 dB scale. The first paint covers 60% of the distance to
    // it. The second covers 60% of what is left: 0.6 + 0.4 x 0.6 = 0.84, which is 1 - 0.16 of the
    // target.
    const auto zeroDb = 60.0f / 66.0f;
    EXPECT_FLOAT_EQ (paintWith (1.0f), 0.6f * zeroDb);
    EXPECT_NEAR (paintWith (1.0f), zeroDb - 0.16f * zeroDb, 1.0e-6f);

    while (paintWith (4.0f) < 0.9999f) {} // +12 dB is past the top: the target is 1

    int paints = 0;
    // Each paint at silence multiplies the level by 0.85. Starting at about 1, 0.85^43 is the
    // first power below 0.001 (log 0.001 / log 0.85 is about 42.5), hence 43 paints.
    for (auto previous = meter.getDisplayLevel(); previous >= 0.001f; ++paints)
    {
        const auto next = paintWith (0.0f);
        EXPECT_NEAR (next, previous * 0.85f, 1.0e-6f);
        previous = next;
    }
    EXPECT_EQ (paints, 43);
}

TEST_F (LiquidMeterTest, LevelScaleRunsFromMinusSixtyToPlusSixDecibels)
{
    // An amplitude of 0.1 is -20 dB, giving 40/66. An amplitude of 0.0005 is below -60 dB and a
    // negative amplitude is below the floor, so both give 0. An amplitude of 2.0 is just over +6
    // dB and is clamped to 1, as is 10.0.
    const std::pair<float, float> cases[] { { 0.0f, 0.0f }, { -1.0f, 0.0f }, { 0.0005f, 0.0f },
                                            { 0.1f, 40.0f / 66.0f }, { 1.0f, 60.0f / 66.0f },
                                            { 2.0f, 1.0f }, { 10.0f, 1.0f } };

    for (auto [input, target] : cases)
    {
        LiquidMeter fresh { level };
        fresh.setBounds (0, 0, 10, 22);
        level = input;
        probe::paint (fresh);
        EXPECT_NEAR (fresh.getDisplayLevel(), 0.6f * target, 1.0e-3f) << input;
    }
}

TEST_F (LiquidMeterTest, SurfaceTurnsCoralAboveZeroDecibels)
{
    meter.setBounds (0, 0, 20, 100);

    for (auto [input, coral] : { std::pair { 1.0f, false }, { 1.01f, true }, { 0.99f, false }, { 1.5f, true } })
    {
        // Thirty paints at 1.0 bring the meter to the same height in every case, so only the
        // colour of the last paint differs.
        for (int i = 0; i < 30; ++i)
            paintWith (1.0f); // same height in every case

        level = input;
        const auto image = probe::paint (meter);
        // Just under the surface (about y = 11 with 1 px of wave), where the surface colour dominates.
        const auto pixel = image.getPixelAt (10, 18);
        EXPECT_EQ (pixel.getRed() > 150, coral) << input << " " << pixel.toString();
    }
}
