#pragma once

#include "engine/WaveShape.h"

#include <array>

// The wave at the bank's band positions j / (numBands - 1), once per sub-block: the values of
// WaveShape::evaluate, for all bands at once and at a fraction of the cost. Each sine or cosine of
// evaluate is a sum of two angles, one that depends on the band's position alone and one that depends
// on the phase alone; the first kind sits in tables, built again only when multiply or the band count
// changes, so a sub-block needs five sines and cosines instead of up to 256, and the rest is plain
// arithmetic over the bands. The sum formulas round differently from a direct sine, by about 1e-15;
// after the final rounding to float the values are the same but for a rare last bit.
class BandWave
{
public:
    static constexpr int kMaxBands = 64;

    void evaluate (const WaveShape& shape, int numBands, float* values) noexcept;

private:
    void buildTables (float multiply, int numBands) noexcept;

    float tableMultiply = 0.0f;
    int tableBands = -1;

    // Per band, with d = multiply × position: sine and cosine of 2π d (the travelling and standing
    // waves), of 2π × 2.37 d and of 2π × 0.5 d (the ripple's two factors).
    alignas (32) std::array<double, kMaxBands> sinWave {}, cosWave {};
    alignas (32) std::array<double, kMaxBands> sinRipple {}, cosRipple {};
    alignas (32) std::array<double, kMaxBands> sinBeat {}, cosBeat {};
};
