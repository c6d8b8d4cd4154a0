/*
 * Checks WaveShape's curve by preparing it with a wave phase and six inputs, then sampling
 * evaluate over positions 0 to 1. The cases pin exact values at the default inputs, the flat line
 * that invert 0 leaves and how the gravity power bends it, the nodes of a standing wave, and the
 * extremes 0 and 1 that no gravity moves. They also check the clamp that keeps ripple from pushing
 * the result past what invert allows. The invert-0 case shows that the fifth input is invert and
 * the sixth is gravity.
 */
#include <gtest/gtest.h>

#include "engine/WaveShape.h"

#include <cmath>

namespace
{
struct Point
{
    float x;
    float expected;
};

// Each expected value is given to three decimals, so 0.005 is the tolerance.
void expectCurve (const WaveShape& shape, std::initializer_list<Point> points)
{
    for (const auto& point : points)
        EXPECT_NEAR (shape.evaluate (point.x), point.expected, 0.005f) << "x = " << point.x;
}

TEST (WaveShape, DefaultInputsAtPhaseZero)
{
    WaveShape shape;
    shape.prepare (0.0, {});

    expectCurve (shape, { { 0.0f, 0.609f }, { 1.0f / 63.0f, 0.701f }, { 1.0f / 3.0f, 0.5f },
                          { 1.0f, 0.5f }, { 32.0f / 63.0f, 0.119f } });
}

TEST (WaveShape, DefaultStateEqualsPreparedDefaults)
{
    // A default-constructed shape must already hold what prepare (0.0, {}) sets, and the two are
    // compared exactly at 64 positions.
    WaveShape fresh, prepared;
    prepared.prepare (0.0, {});

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (fresh.evaluate ((float) i / 63.0f), prepared.evaluate ((float) i / 63.0f));
}

TEST (WaveShape, StandingBlendWithInvertAndGravity)
{
    WaveShape shape;
    shape.prepare (0.25, { 2.0f, 0.0f, 0.5f, 0.1f, -0.5f, 0.8f });

    expectCurve (shape, { { 0.0f, 0.111f }, { 1.0f, 0.111f }, { 10.0f / 63.0f, 0.201f } });
}

TEST (WaveShape, InvertZeroIsFlatAndShowsTheGravityPower)
{
    // With invert 0 every position sits at m = 0.5, so the curve is 0.5 raised to 6^(2 (gravity - 0.5)).
    const std::pair<float, double> cases[] { { 0.5f, 1.0 }, { 0.8f, std::pow (6.0, 0.6) },
                                             { 0.0f, 1.0 / 6.0 }, { 1.0f, 6.0 } };

    // For gravity 0.8 the curve sits at 0.5^2.93 ≈ 0.131, gravity 0 gives 0.5^(1/6) ≈ 0.891 and
    // gravity 1 gives 0.5^6 ≈ 0.0156.
    for (const auto& [gravity, exponent] : cases)
    {
        WaveShape shape;
        shape.prepare (0.37, { 3.0f, 0.9f, 0.4f, 0.2f, 0.0f, gravity });

        for (float x : { 0.0f, 0.3f, 0.77f, 1.0f })
            EXPECT_FLOAT_EQ (shape.evaluate (x), (float) std::pow (0.5, exponent)) << "gravity " << gravity;
    }

    EXPECT_NEAR (std::pow (6.0, 0.6), 2.93, 0.005);
}

TEST (WaveShape, FullScanIsAStandingWaveThatVanishesAtQuarterPhases)
{
    for (double wavePhase : { 0.25, 0.75 })
    {
        WaveShape shape;
        shape.prepare (wavePhase, { 1.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f });

        for (float x : { 0.0f, 0.2f, 0.5f, 1.0f })
            EXPECT_NEAR (shape.evaluate (x), 0.5f, 1.0e-6f) << "phase " << wavePhase << ", x " << x;
    }

    // Elsewhere the nodes stay put while the phase only scales the wave.
    WaveShape a, b;
    a.prepare (0.0, { 1.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f });
    b.prepare (0.1, { 1.5f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f });
    const auto node = 0.25f / 1.5f; // sin (2π (1.5 x + 0.25)) = 0
    EXPECT_NEAR (a.evaluate (node), 0.5f, 1.0e-6f);
    EXPECT_NEAR (b.evaluate (node), 0.5f, 1.0e-6f);
    // Dividing b's offset from 0.5 by cos (2π · 0.1) ≈ 0.809 must give a's offset, so a phase of
    // 0.1 scales the whole wave by that factor.
    EXPECT_NEAR (a.evaluate (0.0f) - 0.5f, (b.evaluate (0.0f) - 0.5f) / (float) std::cos (0.2 * 3.141592653589793),
                 1.0e-5f);
}

TEST (WaveShape, ExtremesSurviveAnyGravity)
{
    // m = 1 at the crest and m = 0 at the trough of a plain travelling wave.
    for (float gravity : { 0.0f, 0.3f, 0.8f, 1.0f })
    {
        WaveShape shape;
        shape.prepare (0.0, { 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, gravity });
        // 0 and 1 stay fixed under any positive power, so these results must be exact rather than
        // near.
        EXPECT_EQ (shape.evaluate (0.25f), 1.0f) << gravity;
        EXPECT_EQ (shape.evaluate (0.75f), 0.0f) << gravity;
    }
}

TEST (WaveShape, RippleOvershootIsClampedBeforeInvert)
{
    // Full ripple can push v past ±1; invert 0.5 must then see ±1, giving 0.75 and 0.25 at the most.
    WaveShape shape;
    float highest = 0.0f, lowest = 1.0f;

    for (double wavePhase = 0.0; wavePhase < 1.0; wavePhase += 0.01)
    {
        shape.prepare (wavePhase, { 4.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f });

        for (int i = 0; i < 256; ++i)
        {
            const auto value = shape.evaluate ((float) i / 255.0f);
            highest = std::max (highest, value);
            lowest = std::min (lowest, value);
        }
    }

    EXPECT_FLOAT_EQ (highest, 0.75f);
    EXPECT_FLOAT_EQ (lowest, 0.25f);
}
} // namespace
