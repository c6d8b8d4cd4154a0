#pragma once

// Placeholder until the wave shape lands.
struct WaveParams
{
    float multiply = 1.5f;
    float ripple = 0.3f;
    float scan = 0.0f;
    float offset = 0.0f;
    float invert = 1.0f;
    float gravity = 0.5f;
};

class WaveShape
{
public:
    WaveParams params;
};
