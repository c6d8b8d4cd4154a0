#include "engine/Svf.h"

#include <algorithm>
#include <cmath>

void Svf::setCoefficients (double frequency, double sampleRate, double damping) noexcept
{
    constexpr double pi = 3.141592653589793;

    // Kept clear of Nyquist, where the prewarping tangent runs away.
    const auto g = std::tan (std::min (frequency, 0.45 * sampleRate) * pi / sampleRate);

    k = damping;
    a1 = 1.0 / ((g + k) * g + 1.0);
    a2 = a1 * g;
    a3 = a2 * g;
}
