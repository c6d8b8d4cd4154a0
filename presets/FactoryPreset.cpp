/*
 * Holds the factory bank as one table of ten named presets, each a list of parameter ID and plain
 * value pairs. Nothing is computed here: the only function builds the table once and hands out the
 * same constant reference.
 */
#include "presets/FactoryPreset.h"

// Presets list different IDs in different numbers, eight for Tidal Sweep and eighteen for Monsoon,
// so a reader must take each list as it stands rather than by position; Whirlpool, for one, gives
// gravity before depth.
const std::vector<FactoryPreset>& factoryPresetBank()
{
    // A function-local static, built on the first call under C++'s thread-safe initialisation and
    // kept until the program ends; the names and IDs are string literals, so their pointers stay
    // valid just as long.
    static const std::vector<FactoryPreset> bank {
        { "Still Water",
          { { "rate", 0.08f }, { "multiply", 1.0f }, { "ripple", 0.1f }, { "depth", 12.0f }, { "gravity", 0.5f },
            { "analog", 0.3f }, { "width", 0.6f }, { "resonance", 3.0f }, { "release", 250.0f } } },

        { "Tidal Sweep",
          { { "sync", 1.0f }, { "syncDiv", 4.0f }, { "multiply", 1.0f }, { "ripple", 0.0f }, { "depth", 36.0f },
            { "gravity", 0.55f }, { "resonance", 6.0f }, { "release", 80.0f } } },

        { "Rain on Glass",
          { { "outGain", 3.5f }, { "rate", 2.5f }, { "multiply", 6.0f }, { "ripple", 0.8f }, { "depth", 30.0f },
            { "gravity", 0.7f }, { "resonance", 9.0f }, { "release", 20.0f } } },

        { "Deep Current",
          { { "outGain", -5.0f }, { "rate", 0.12f }, { "multiply", 0.75f }, { "ripple", 0.25f }, { "depth", 42.0f },
            { "gravity", 0.6f }, { "areaLow", 40.0f }, { "areaHigh", 800.0f }, { "areaSlope", 1.0f },
            { "analog", 0.5f }, { "resonance", 5.0f }, { "release", 180.0f } } },

        { "Hypnotic Pulse",
          { { "outGain", 8.0f }, { "sync", 1.0f }, { "syncDiv", 2.0f }, { "scan", 1.0f }, { "multiply", 2.0f },
            { "ripple", 0.15f }, { "depth", 40.0f }, { "gravity", 0.8f }, { "resonance", 5.0f },
            { "release", 25.0f } } },

        { "Riptide",
          { { "outGain", 5.5f }, { "rate", 1.2f }, { "reverse", 1.0f }, { "multiply", 3.0f }, { "ripple", 0.6f },
            { "invert", -1.0f }, { "depth", 45.0f }, { "gravity", 0.55f }, { "resonance", 6.5f },
            { "mod1Shape", 0.0f }, { "mod1Rate", 0.3f }, { "mod1Depth", 0.5f } } },

        { "Surface Shimmer",
          { { "outGain", -2.5f }, { "rate", 1.5f }, { "multiply", 5.0f }, { "ripple", 0.5f }, { "depth", 30.0f },
            { "areaLow", 3000.0f }, { "areaHigh", 20000.0f }, { "areaSlope", 0.8f }, { "resonance", 10.0f },
            { "width", 1.0f }, { "release", 40.0f } } },

        { "Whirlpool",
          { { "outGain", 2.5f }, { "rate", 0.6f }, { "multiply", 4.0f }, { "ripple", 0.4f }, { "gravity", 0.45f },
            { "depth", 38.0f }, { "resonance", 7.0f }, { "mod1Shape", 4.0f }, { "mod1Rate", 0.3f },
            { "mod1Depth", 0.6f }, { "mod2Shape", 0.0f }, { "mod2Rate", 0.15f }, { "mod2Depth", 0.5f } } },

        { "Frozen Lake",
          { { "outGain", 8.0f }, { "freeze", 1.0f }, { "offset", 0.35f }, { "multiply", 2.5f }, { "ripple", 0.3f },
            { "depth", 48.0f }, { "gravity", 0.7f }, { "resonance", 14.0f }, { "release", 300.0f } } },

        { "Monsoon",
          { { "outGain", 7.5f }, { "rate", 3.5f }, { "multiply", 8.0f }, { "ripple", 1.0f }, { "depth", 54.0f },
            { "gravity", 0.75f }, { "analog", 1.0f }, { "resonance", 12.0f }, { "release", 10.0f },
            { "mod1Shape", 4.0f }, { "mod1Rate", 2.0f }, { "mod1Depth", 0.7f }, { "mod2Shape", 3.0f },
            { "mod2Rate", 0.5f }, { "mod2Depth", 0.4f }, { "mod3Shape", 1.0f }, { "mod3Rate", 0.8f },
            { "mod3Depth", 0.5f } } },
    };

    // Every call returns this same vector, so a caller may keep the reference or the name pointers
    // across calls.
    return bank;
}
