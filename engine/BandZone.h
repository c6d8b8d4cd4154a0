#pragma once

#include <array>

// How far each band sits outside the frequency zone, as the weight that the zone's fixed level takes
// against the wave: 0 inside the zone, rising to 1 over the slope's octaves outside it, 1 at once
// when the slope is 0.001 octave or less. It depends only on the edges, the slope and the bands'
// nominal centres, so it is worked out again only when one of them moves, not every sub-block.
class BandZone
{
public:
    static constexpr int kMaxBands = 64;

    // lo must not lie above hi.
    const float* weights (float lo, float hi, float slope, const double* centreHz, int numBands) noexcept;

    // Forgets the weights, for when the centres may have moved.
    void reset() noexcept { numBands = -1; }

private:
    float low = 0.0f, high = 0.0f, octaves = 0.0f;
    int numBands = -1;
    std::array<float, kMaxBands> weight {};
};
