/*
 * Checks the modulator's bipolar random generator and its cycle shapes: each shape's value a
 * quarter and three quarters through a cycle, and how the random shape draws only in the step
 * where the phase wraps and holds that value until the next wrap. advance takes a shape index, a
 * rate in hertz and a step in seconds, and the phase moves by rate times step.
 */
#include <gtest/gtest.h>

#include "engine/Modulator.h"

#include <cmath>
#include <vector>

namespace
{
// One sub-block of 32 samples at 44.1 kHz, in seconds.
constexpr double subBlock = 32.0 / 44100.0;

TEST (Random, FirstDrawsFromBothSeeds)
{
    uint32_t modulatorSeed = 22222, driftSeed = 12345;

    EXPECT_NEAR (nextRandomBipolar (modulatorSeed), 0.696516, 1.0e-6);
    EXPECT_NEAR (nextRandomBipolar (modulatorSeed), 0.795273, 1.0e-6);
    EXPECT_NEAR (nextRandomBipolar (modulatorSeed), -0.186477, 1.0e-6);

    EXPECT_NEAR (nextRandomBipolar (driftSeed), -0.959195, 1.0e-6);
    EXPECT_NEAR (nextRandomBipolar (driftSeed), -0.966904, 1.0e-6);
}

TEST (Modulator, ShapesAtAQuarterAndThreeQuartersOfTheCycle)
{
    struct Case
    {
        int shape;
        float atQuarter, atThreeQuarters;
    };

    const Case cases[] { { 0, 1.0f, -1.0f }, { 1, 0.0f, 0.0f }, { 2, -0.5f, 0.5f },
                         { 3, 1.0f, -1.0f }, { 5, 0.0f, 0.0f }, { -1, 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        Modulator modulator;
        // A fresh modulator starts at phase 0, so stepping 0.25 then 0.5 at 1 Hz lands at phases
        // 0.25 and 0.75; shape indices 5 and -1 give 0 at both.
        EXPECT_NEAR (modulator.advance (c.shape, 1.0f, 0.25), c.atQuarter, 1.0e-7f) << c.shape;
        EXPECT_NEAR (modulator.advance (c.shape, 1.0f, 0.5), c.atThreeQuarters, 1.0e-7f) << c.shape;
    }

    Modulator triangle;
    // The triangle peaks at 1 halfway through the cycle and is back to 0.5 at phase 0.625.
    EXPECT_FLOAT_EQ (triangle.advance (1, 1.0f, 0.5), 1.0f);
    EXPECT_FLOAT_EQ (triangle.advance (1, 1.0f, 0.125), 0.5f);
}

TEST (Modulator, RandomHoldsItsValueFromOneWrapToTheNext)
{
    Modulator modulator;

    // The first step draws at once; at 1 Hz the next draws come once per second, in the sub-block
    // in which the phase wraps.
    const auto first = modulator.advance (4, 1.0f, subBlock);
    // This matches the first draw from seed 22222 above, and the later values match its second and
    // third draws.
    EXPECT_NEAR (first, 0.6965f, 1.0e-4f);

    std::vector<int> changes;
    std::vector<float> values;
    auto previous = first;

    // 4200 steps cover just over three seconds, so three wraps are expected.
    for (int step = 1; step < 4200; ++step)
    {
        const auto before = modulator.phase;
        const auto value = modulator.advance (4, 1.0f, subBlock);

        if (value != previous)
        {
            EXPECT_LT (modulator.phase, before) << "changed without a wrap at step " << step;
            changes.push_back (step);
            values.push_back (value);
        }

        previous = value;
    }

    // 44100 / 32 = 1378.125 sub-blocks per second.
    EXPECT_EQ (changes, (std::vector<int> { 1378, 2756, 4134 }));
    EXPECT_NEAR (values[0], 0.7953f, 1.0e-4f);
    EXPECT_NEAR (values[1], -0.1865f, 1.0e-4f);
}

TEST (Modulator, DrawsWhateverItsShapeAndFreshOnesAgree)
{
    Modulator sine, random, twin;

    for (int step = 0; step < 3000; ++step)
    {
        sine.advance (0, 1.0f, subBlock);
        EXPECT_EQ (random.advance (4, 1.0f, subBlock), twin.advance (4, 1.0f, subBlock));
    }

    // Switched to Random, the sine shows at once the value drawn at its last wrap.
    EXPECT_EQ (sine.advance (4, 1.0f, subBlock), random.advance (4, 1.0f, subBlock));
}

TEST (Modulator, ResetRestartsTheCycleButNotTheGenerator)
{
    Modulator modulator;
    modulator.advance (4, 1.0f, subBlock);
    const auto generator = modulator.rng;

    modulator.reset();
    EXPECT_EQ (modulator.phase, 0.0);
    EXPECT_TRUE (modulator.hasRandom);
    EXPECT_EQ (modulator.rng, generator);

    // Until the phase next wraps, Random gives 0.
    EXPECT_EQ (modulator.advance (4, 1.0f, subBlock), 0.0f);
    // One second at 1 Hz wraps the phase, and the value is the generator's second draw, so reset
    // kept the sequence rather than reseeding it.
    EXPECT_NEAR (modulator.advance (4, 1.0f, 1.0), 0.7953f, 1.0e-4f);
}
} // namespace
