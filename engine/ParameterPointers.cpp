/*
 * Looks up, once at construction, the atomic value of each parameter by its ID in the given
 * parameter state, and keeps the pointers for the audio code to read without locks. Each ID must
 * match one that createParameterLayout registers, since JUCE returns a null pointer for an ID it
 * does not know.
 */
#include "engine/ParameterPointers.h"

ParameterPointers::ParameterPointers (juce::AudioProcessorValueTreeState& state)
{
    rateParam = state.getRawParameterValue ("rate");
    syncParam = state.getRawParameterValue ("sync");
    syncDivParam = state.getRawParameterValue ("syncDiv");
    reverseParam = state.getRawParameterValue ("reverse");
    freezeParam = state.getRawParameterValue ("freeze");
    multiplyParam = state.getRawParameterValue ("multiply");
    rippleParam = state.getRawParameterValue ("ripple");
    scanParam = state.getRawParameterValue ("scan");
    offsetParam = state.getRawParameterValue ("offset");
    invertParam = state.getRawParameterValue ("invert");
    gravityParam = state.getRawParameterValue ("gravity");
    depthParam = state.getRawParameterValue ("depth");
    resonanceParam = state.getRawParameterValue ("resonance");
    analogParam = state.getRawParameterValue ("analog");
    areaLowParam = state.getRawParameterValue ("areaLow");
    areaHighParam = state.getRawParameterValue ("areaHigh");
    areaGainParam = state.getRawParameterValue ("areaGain");
    areaSlopeParam = state.getRawParameterValue ("areaSlope");
    releaseParam = state.getRawParameterValue ("release");
    widthParam = state.getRawParameterValue ("width");
    inGainParam = state.getRawParameterValue ("inGain");
    outGainParam = state.getRawParameterValue ("outGain");
    mixParam = state.getRawParameterValue ("mix");

    // The three modulators share one naming scheme: m = 0 builds the prefix "mod1", giving
    // "mod1Shape", "mod1Rate" and "mod1Depth", stored at index 0 of each array.
    for (int m = 0; m < 3; ++m)
    {
        const auto prefix = "mod" + juce::String (m + 1);
        modShapeParams[(size_t) m] = state.getRawParameterValue (prefix + "Shape");
        modRateParams[(size_t) m] = state.getRawParameterValue (prefix + "Rate");
        modDepthParams[(size_t) m] = state.getRawParameterValue (prefix + "Depth");
    }
}
