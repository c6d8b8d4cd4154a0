/*
 * Works out each band's weight from how many octaves its nominal centre lies outside the zone's
 * edges. The weights are kept between calls and returned unchanged while the edges, slope and band
 * count repeat.
 */
#include "engine/BandZone.h"

#include <algorithm>
#include <cmath>

const float* BandZone::weights (float lo, float hi, float slope, const double* centreHz, int bands) noexcept
{
    bands = std::clamp (bands, 0, kMaxBands);

    if (lo == low && hi == high && slope == octaves && bands == numBands)
        return weight.data();

    low = lo;
    high = hi;
    octaves = slope;
    numBands = bands;

    for (int j = 0; j < bands; ++j)
    {
        // The zone works on the nominal centres; the drift does not move a band across an edge.
        const auto fc = (float) centreHz[j];
        auto octavesOutside = 0.0f;

        // Example: lo 400 Hz and a 100 Hz centre give log2 4 = 2 octaves; a slope of 4 octaves
        // then makes the weight 0.5.
        if (lo > fc)
            octavesOutside = std::log2 (lo / fc);

        if (fc > hi)
            octavesOutside = std::log2 (fc / hi);

        weight[(size_t) j] = octavesOutside <= 0.0f ? 0.0f
                           : slope <= 0.001f        ? 1.0f
                                                    : std::min (octavesOutside / slope, 1.0f);
    }

    return weight.data();
}
