#pragma once

// One band of the filter bank: a topology-preserving state-variable filter in double precision, used
// as a band-pass with unity gain at its centre frequency.
class Svf
{
public:
    // Leaves the filter state alone, so coefficients can move while audio runs through.
    void setCoefficients (double frequency, double sampleRate, double damping) noexcept;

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
