#include "engine/Modulator.h"

#include <cmath>

double nextRandomBipolar (uint32_t& state) noexcept
{
    state = state * 1664525u + 1013904223u;
    return ((double) state / 4294967295.0) * 2.0 - 1.0;
}

float Modulator::advance (int shape, float rateHz, double dt) noexcept
{
    constexpr double twoPi = 6.283185307179586;

    const auto s = (double) rateHz * dt + phase;
    phase = s - std::floor (s);

    // Drawn at every wrap whatever the shape, so switching to Random shows the value of the last wrap.
    if (s >= 1.0 || ! hasRandom)
    {
        heldRandom = (float) nextRandomBipolar (rng);
        hasRandom = true;
    }

    switch (shape)
    {
        case 0:  return (float) std::sin (twoPi * phase);
        case 1:  return (float) (phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        case 2:  return (float) (2.0 * phase - 1.0);
        case 3:  return phase < 0.5 ? 1.0f : -1.0f;
        case 4:  return heldRandom;
        default: return 0.0f;
    }
}
