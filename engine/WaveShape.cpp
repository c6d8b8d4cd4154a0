#include "engine/WaveShape.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Clamps like "below the minimum gives the minimum, otherwise the smaller of the maximum and v", so
// the engine and the display agree even on values that are not numbers.
double clampTo (double v, double minimum, double maximum) noexcept
{
    return v < minimum ? minimum : std::min (maximum, v);
}
} // namespace

void WaveShape::prepare (double wavePhase, const WaveParams& newParams) noexcept
{
    params = newParams;
    phase = (double) params.offset + wavePhase;
    exponent = std::pow (6.0, 2.0 * (double) (params.gravity - 0.5f));
    cosPhase = std::cos (twoPi * phase);
    ripplePhaseA = -1.618 * phase;
    ripplePhaseB = 0.41 * phase;
}

float WaveShape::evaluate (float x) const noexcept
{
    const auto d = (double) params.multiply * (double) x;
    const auto scan = (double) params.scan;

    // The travelling wave, blended into a standing wave that stays in place and breathes with the phase.
    // A term whose weight is exactly zero would add only a signed zero, so its sine is skipped; the
    // result is the same to the last bit.
    auto v = scan != 1.0 ? std::sin (twoPi * (d + phase)) * (1.0 - scan) : 0.0;

    if (scan != 0.0)
        v += std::sin (twoPi * (d + 0.25)) * cosPhase * scan;

    if (params.ripple > 0.0f)
    {
        const auto ripple = (double) params.ripple;
        const auto r = std::sin (twoPi * (2.37 * d + ripplePhaseA + 0.13))
                       * std::cos (twoPi * (0.5 * d + ripplePhaseB));
        v = r * ripple + (1.0 - 0.5 * ripple) * v;
    }

    v = clampTo (v, -1.0, 1.0);

    const auto m = clampTo (((0.5 * v + 0.5) - 0.5) * (double) params.invert + 0.5, 0.0, 1.0);

    // Gravity 0.5 gives exactly 1 and spares the power.
    if (exponent == 1.0)
        return (float) m;

    return (float) std::pow (m, exponent);
}
