/*
 * Turns a frequency into the prewarped tangent, then sets coefficients from it.
 */
#include "engine/Svf.h"

#include <cmath>

void Svf::setCoefficients (double frequency, double sampleRate, double damping) noexcept
{
    setWarpedCoefficients (std::tan (warpAngle (frequency, sampleRate)), damping);
}
