#pragma once

#include <cstdint>

// One draw of the plug-in's random generator (the Numerical Recipes LCG), as a value from -1 to 1.
// A fixed seed keeps modulators and drift reproducible from one run to the next.
double nextRandomBipolar (uint32_t& state) noexcept;

// A low-frequency oscillator stepped once per sub-block. Shapes, by index: 0 sine, 1 triangle,
// 2 ramp, 3 square, 4 random (a value held from one wrap of the phase to the next); any other index
// gives 0.
class Modulator
{
public:
    // Steps the phase by dt seconds at rateHz and returns the shape's value, -1..1.
    float advance (int shape, float rateHz, double dt) noexcept;

    // Back to the start of the cycle; the generator and whether it has drawn yet are kept, so a
    // restart does not replay the same random values.
    void reset() noexcept
    {
        phase = 0.0;
        heldRandom = 0.0f;
    }

    double phase = 0.0;
    float heldRandom = 0.0f;
    bool hasRandom = false;
    uint32_t rng = 22222;
};
