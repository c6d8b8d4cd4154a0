#pragma once

// One band of the filter bank: a topology-preserving state-variable filter in double precision, used
// as a band-pass with unity gain at its centre frequency.
class Svf
{
public:
    // Leaves the filter state alone, so coefficients can move while audio runs through.
    void setCoefficients (double frequency, double sampleRate, double damping) noexcept;

    // The same from the prewarped frequency g = tan (π f / sample rate), for callers that compute the
    // tangents of many bands at once.
    void setWarpedCoefficients (double g, double damping) noexcept
    {
        k = damping;
        warpedCoefficients (g, damping, a1, a2, a3);
    }

    // The arithmetic of the above, for one filter or for many in vector lanes.
    template <typename Value>
    static void warpedCoefficients (const Value& g, const Value& damping, Value& a1, Value& a2, Value& a3) noexcept
    {
        a1 = 1.0 / ((g + damping) * g + 1.0);
        a2 = a1 * g;
        a3 = a2 * g;
    }

    // The prewarping of setCoefficients, kept clear of Nyquist, where the tangent runs away: its
    // argument, π min (f, 0.45 × sample rate) / sample rate.
    static double warpAngle (double frequency, double sampleRate) noexcept
    {
        constexpr double pi = 3.141592653589793;
        return (frequency < 0.45 * sampleRate ? frequency : 0.45 * sampleRate) * pi / sampleRate;
    }

    double processSample (double x) noexcept
    {
        const auto d = x - ic2eq;
        const auto bp = a1 * ic1eq + a2 * d;
        const auto lp = ic2eq + a2 * ic1eq + a3 * d;
        ic1eq = 2.0 * bp - ic1eq;
        ic2eq = 2.0 * lp - ic2eq;
        return k * bp;
    }

    void reset() noexcept { ic1eq = ic2eq = 0.0; }

    double k = 1.0; // damping, 1 / Q
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double ic1eq = 0.0;
    double ic2eq = 0.0;
};
