/*
 * Fills the wave value of every band for one sub-block by the angle-sum identities, so each band's
 * sine and cosine come from cached per-band tables combined with a few phase-only sines. evaluate
 * rebuilds the tables through buildTables whenever multiply or the clamped band count differs from
 * the last call. It then mixes the travelling and standing waves by scan, blends in the ripple,
 * maps the result from [-1, 1] into [0, 1] around 0.5 with the invert factor, and finally raises
 * it to the shape's exponent.
 */
#include "engine/BandWave.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

// WaveShape's clamp, which gives the same answers even for values that are not numbers.
double clampTo (double v, double minimum, double maximum) noexcept
{
    // A value that is not a number fails the first test and is returned as maximum by std::min.
    return v < minimum ? minimum : std::min (maximum, v);
}
} // namespace

void BandWave::buildTables (float multiply, int numBands) noexcept
{
    tableMultiply = multiply;
    tableBands = numBands;

    for (int j = 0; j < numBands; ++j)
    {
        // For example, with 5 bands and multiply 2, band 2 sits at position 0.5, so d is 1.0.
        const auto d = (double) multiply * (double) ((float) j / (float) (numBands - 1));
        const auto u = (size_t) j;
        sinWave[u] = std::sin (twoPi * d);
        cosWave[u] = std::cos (twoPi * d);
        sinRipple[u] = std::sin (twoPi * (2.37 * d));
        cosRipple[u] = std::cos (twoPi * (2.37 * d));
        sinBeat[u] = std::sin (twoPi * (0.5 * d));
        cosBeat[u] = std::cos (twoPi * (0.5 * d));
    }
}

void BandWave::evaluate (const WaveShape& shape, int numBands, float* values) noexcept
{
    numBands = std::clamp (numBands, 0, kMaxBands);
    const auto& params = shape.getParams();

    // tableBands starts at -1, which no clamped count equals, so the first call always builds the
    // tables.
    if (params.multiply != tableMultiply || numBands != tableBands)
        buildTables (params.multiply, numBands);

    const auto scan = (double) params.scan;
    const auto phase = shape.getPhase();
    const auto cosPhase = shape.getCosPhase();
    double v[kMaxBands];

    // The travelling wave sin 2π (d + phase), and the standing wave sin 2π (d + 1/4) = cos 2π d. As in
    // evaluate, a term whose weight is exactly zero is left out.
    if (scan != 1.0)
    {
        const auto sinPhase = std::sin (twoPi * phase), weight = 1.0 - scan;

        for (int j = 0; j < numBands; ++j)
            v[j] = (sinWave[(size_t) j] * cosPhase + cosWave[(size_t) j] * sinPhase) * weight;
    }
    else
    {
        // With scan exactly 1 the travelling term weighs nothing; the zeros let the standing wave
        // be added below.
        std::fill (v, v + numBands, 0.0);
    }

    if (scan != 0.0)
        for (int j = 0; j < numBands; ++j)
            v[j] += cosWave[(size_t) j] * cosPhase * scan;

    if (params.ripple > 0.0f)
    {
        const auto ripple = (double) params.ripple, rest = 1.0 - 0.5 * ripple;
        const auto a = twoPi * (shape.getRipplePhaseA() + 0.13), b = twoPi * shape.getRipplePhaseB();
        const auto sinA = std::sin (a), cosA = std::cos (a), sinB = std::sin (b), cosB = std::cos (b);

        for (int j = 0; j < numBands; ++j)
        {
            const auto u = (size_t) j;
            // sin 2π (2.37 d + A + 0.13) × cos 2π (0.5 d + B), each factor expanded by the
            // angle-sum identity.
            const auto r = (sinRipple[u] * cosA + cosRipple[u] * sinA) * (cosBeat[u] * cosB - sinBeat[u] * sinB);
            // Ripple 1 keeps half the wave under the full ripple; ripple 0.5 keeps three quarters.
            v[j] = r * ripple + rest * v[j];
        }
    }

    const auto invert = (double) params.invert;
    const auto exponent = shape.getExponent();

    for (int j = 0; j < numBands; ++j)
    {
        const auto clamped = clampTo (v[j], -1.0, 1.0);
        // Invert 1 maps -1 to 0 and 1 to 1; invert -1 swaps them. The second clamp holds any
        // invert inside [0, 1].
        v[j] = clampTo (((0.5 * clamped + 0.5) - 0.5) * invert + 0.5, 0.0, 1.0);
    }

    if (exponent == 1.0)
    {
        for (int j = 0; j < numBands; ++j)
            values[j] = (float) v[j];
    }
    else
    {
        for (int j = 0; j < numBands; ++j)
            values[j] = (float) std::pow (v[j], exponent);
    }
}
