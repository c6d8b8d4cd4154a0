#pragma once

// The six inputs of the wave, in the order the processor publishes them for the editor.
struct WaveParams
{
    float multiply = 1.5f; // wave cycles across the band range
    float ripple = 0.3f;   // amount of the second, irregular wave, 0..1
    float scan = 0.0f;     // blend from the travelling wave (0) to the standing wave (1)
    float offset = 0.0f;   // phase offset, in cycles
    float invert = 1.0f;   // signed depth, -1..1
    float gravity = 0.5f;  // below 0.5 the curve rises, above it sinks
};

// Maps a band position (0 = lowest band, 1 = highest) to a wave value from 0 to 1. The engine and the
// wave display both use it and must draw the same curve, so the arithmetic is double precision
// throughout and only the position and the result are float.
//
// prepare() does the work that depends on the phase and the inputs alone (one power, one cosine), so
// that evaluate() can be called cheaply for any number of positions afterwards.
class WaveShape
{
public:
    void prepare (double wavePhase, const WaveParams& newParams) noexcept;
    float evaluate (float x) const noexcept;

    // The prepared state, for BandWave, which evaluates the bank's band positions all at once.
    const WaveParams& getParams() const noexcept { return params; }
    double getPhase() const noexcept { return phase; }
    double getExponent() const noexcept { return exponent; }
    double getCosPhase() const noexcept { return cosPhase; }
    double getRipplePhaseA() const noexcept { return ripplePhaseA; }
    double getRipplePhaseB() const noexcept { return ripplePhaseB; }

private:
    WaveParams params;
    double phase = 0.0;        // offset + wave phase, in cycles
    double exponent = 1.0;     // gravity power
    double cosPhase = 1.0;     // the standing wave's amplitude
    double ripplePhaseA = 0.0;
    double ripplePhaseB = 0.0;
};
