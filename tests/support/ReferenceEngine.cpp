#include "tests/support/ReferenceEngine.h"

#include "engine/FilterBank.h"
#include "engine/Parameters.h"

#include <algorithm>
#include <cmath>
#include <complex>

// Everything below is the code of that time, renamed only; keep it as it is.

// The bank is the plug-in's hot loop. Built with GCC for x86-64 Linux, the loader runs an AVX2 build
// of it on CPUs that have AVX2. Without FMA, which stays off, every result is the same to the bit as
// the baseline's. (Clang 14 only resolves such clones for callers that see the attribute, so it gets
// the baseline alone.)
#if defined (__GNUC__) && ! defined (__clang__) && defined (__x86_64__) && defined (__linux__)
 #define VOSSMERE_WIDEST_VECTORS __attribute__ ((target_clones ("avx2", "default")))
#else
 #define VOSSMERE_WIDEST_VECTORS
#endif

#if defined (__GNUC__)
 #define VOSSMERE_FORCE_INLINE __attribute__ ((always_inline)) inline
#else
 #define VOSSMERE_FORCE_INLINE inline
#endif

void ReferenceEngine::Bank::prepare (double newSampleRate, int newNumBands) noexcept
{
    sampleRate = newSampleRate;
    q = -1.0;
    width = -1.0f;
    numBands = std::clamp (newNumBands, 0, kNumBands);

    for (int j = 0; j < numBands; ++j)
        centreHz[(size_t) j] = bandCentreFrequency (j, numBands);

    for (size_t j = 0; j < kNumBands; ++j)
    {
        leftFilters[j].reset();
        rightFilters[j].reset();
    }

    updateWidthGains();
    updateCoefficients();
}

void ReferenceEngine::Bank::reset() noexcept
{
    smoothedGain.fill (1.0f);
    targetGain.fill (1.0f);

    for (size_t j = 0; j < kNumBands; ++j)
    {
        leftFilters[j].reset();
        rightFilters[j].reset();
    }
}

void ReferenceEngine::Bank::setQ (double newQ) noexcept
{
    if (std::abs (newQ - q) >= 0.0001)
    {
        q = newQ;
        updateCoefficients();
    }
}

void ReferenceEngine::Bank::setWidth (float newWidth) noexcept
{
    if (std::abs (newWidth - width) >= 0.0001f)
    {
        width = newWidth;
        updateWidthGains();
        updateMakeupGain();
    }
}

void ReferenceEngine::Bank::updateWidthGains() noexcept
{
    const auto w = width < 0.0f ? 1.0f : width;

    // Width 1 gives the even bands (band 0 is 40 Hz) to the left only and the odd bands to the right.
    for (size_t j = 0; j < kNumBands; ++j)
    {
        const auto even = j % 2 == 0;
        widthGainL[j] = even ? 1.0f : 1.0f - w;
        widthGainR[j] = even ? 1.0f - w : 1.0f;
    }
}

void ReferenceEngine::Bank::updateCoefficients() noexcept
{
    if (q <= 0.0 || numBands == 0)
        return;

    const auto k = 1.0 / std::max (0.3, q);

    for (size_t j = 0; j < (size_t) numBands; ++j)
    {
        leftFilters[j].setCoefficients (centreHz[j], sampleRate, k);
        rightFilters[j].setCoefficients (centreHz[j], sampleRate, k);
    }

    updateMakeupGain();
}

void ReferenceEngine::Bank::updateMakeupGain() noexcept
{
    if (q <= 0.0 || numBands == 0)
        return;

    // The mean magnitude of the summed left-channel response over 80 Hz .. 10 kHz, where most of the
    // programme sits; the right channel mirrors it closely enough to share the gain.
    constexpr int numPoints = 96;
    const auto qEff = std::max (0.3, q);
    double accumulator = 0.0;

    for (int n = 0; n < numPoints; ++n)
    {
        const auto f = std::pow (125.0, (double) n / 95.0) * 80.0;
        std::complex<double> sum;

        for (size_t j = 0; j < (size_t) numBands; ++j)
        {
            const auto w = f / centreHz[j];
            const std::complex<double> numerator (0.0, w / qEff);
            const auto response = numerator / std::complex<double> (1.0 - w * w, w / qEff);
            sum += response * (double) widthGainL[j];
        }

        accumulator += std::hypot (sum.real(), sum.imag());
    }

    const auto mean = accumulator / (double) numPoints;
    const auto gain = mean > 0.001 ? 1.0 / mean : 1.0;
    makeupGain = (float) std::min (4.0, gain);
}

void ReferenceEngine::Bank::updateDrift (float analog, double dt) noexcept
{
    analogAmount = analog;

    if (analog <= 0.0001f)
    {
        if (driftActive)
        {
            pitchDrift.fill (0.0f);
            levelDrift.fill (0.0f);
            updateCoefficients();
            driftActive = false;
        }

        return;
    }

    driftActive = true;
    driftTimer += dt;

    // Updating every few milliseconds is plenty for a drift this slow and spares the tangents.
    if (driftTimer < 0.003)
        return;

    const auto elapsed = driftTimer;
    driftTimer = 0.0;

    const auto a = (float) std::exp (-elapsed / 0.35);
    const auto step = (float) std::sqrt (20.0 * elapsed);
    const auto k = 1.0 / std::max (0.3, q);

    for (size_t j = 0; j < (size_t) numBands; ++j)
    {
        pitchWalk[j] += step * (0.35f * (float) nextRandomBipolar (driftRng));
        pitchWalk[j] *= 0.995f;
        levelWalk[j] += step * (0.35f * (float) nextRandomBipolar (driftRng));
        levelWalk[j] *= 0.995f;
        pitchDrift[j] = (pitchDrift[j] - pitchWalk[j]) * a + pitchWalk[j];
        levelDrift[j] = (levelDrift[j] - levelWalk[j]) * a + levelWalk[j];

        const auto octaves = analog * 0.12f * std::clamp (pitchDrift[j], -1.0f, 1.0f);
        const auto fL = std::pow (2.0, (double) octaves) * centreHz[j];
        leftFilters[j].setCoefficients (fL, sampleRate, k);

        // The right channel sits slightly sharp, which widens the image a little.
        const auto fR = (1.0 + 0.004 * (double) analog) * fL;
        rightFilters[j].setCoefficients (fR, sampleRate, k);
    }
}

// The bands are run a group at a time, each group through the whole block, so that the group's
// filters stay in registers and the compiler can run the group as vectors: the filter states and
// coefficients are copied into arrays side by side, and each filter step is Svf::processSample's
// arithmetic, lane by lane. Each sample's sums still add the bands in band order, as floating-point
// addition is not associative.
template <size_t groupSize>
VOSSMERE_FORCE_INLINE void ReferenceEngine::Bank::processGroup (size_t first, const float* dryL, const float* dryR,
                                                     float* sumL, float* sumR, int numSamples) noexcept
{
    double ic1L[groupSize], ic2L[groupSize], a1L[groupSize], a2L[groupSize], a3L[groupSize], kL[groupSize];
    double ic1R[groupSize], ic2R[groupSize], a1R[groupSize], a2R[groupSize], a3R[groupSize], kR[groupSize];
    float gain[groupSize], target[groupSize], weightL[groupSize], weightR[groupSize], level[groupSize];

    for (size_t b = 0; b < groupSize; ++b)
    {
        const auto j = first + b;
        const auto& l = leftFilters[j];
        const auto& r = rightFilters[j];
        ic1L[b] = l.ic1eq; ic2L[b] = l.ic2eq; a1L[b] = l.a1; a2L[b] = l.a2; a3L[b] = l.a3; kL[b] = l.k;
        ic1R[b] = r.ic1eq; ic2R[b] = r.ic2eq; a1R[b] = r.a1; a2R[b] = r.a2; a3R[b] = r.a3; kR[b] = r.k;
        gain[b] = smoothedGain[j];
        target[b] = targetGain[j];
        weightL[b] = widthGainL[j];
        weightR[b] = widthGainR[j];

        // The drift moves only between blocks, so the level factor holds for the whole call.
        level[b] = 1.0f + analogAmount * 0.25f * std::clamp (levelDrift[j], -1.0f, 1.0f);
    }

    const auto coef = releaseCoef;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto xL = (double) dryL[i];
        const auto xR = (double) dryR[i];
        float termL[groupSize], termR[groupSize];

        for (size_t b = 0; b < groupSize; ++b)
        {
            gain[b] = (gain[b] - target[b]) * coef + target[b];

            const auto dL = xL - ic2L[b];
            const auto bpL = a1L[b] * ic1L[b] + a2L[b] * dL;
            const auto lpL = ic2L[b] + a2L[b] * ic1L[b] + a3L[b] * dL;
            ic1L[b] = 2.0 * bpL - ic1L[b];
            ic2L[b] = 2.0 * lpL - ic2L[b];
            termL[b] = (((float) (kL[b] * bpL) * weightL[b]) * gain[b]) * level[b];

            const auto dR = xR - ic2R[b];
            const auto bpR = a1R[b] * ic1R[b] + a2R[b] * dR;
            const auto lpR = ic2R[b] + a2R[b] * ic1R[b] + a3R[b] * dR;
            ic1R[b] = 2.0 * bpR - ic1R[b];
            ic2R[b] = 2.0 * lpR - ic2R[b];
            termR[b] = (((float) (kR[b] * bpR) * weightR[b]) * gain[b]) * level[b];
        }

        auto left = sumL[i];
        auto right = sumR[i];

        for (size_t b = 0; b < groupSize; ++b)
        {
            left += termL[b];
            right += termR[b];
        }

        sumL[i] = left;
        sumR[i] = right;
    }

    for (size_t b = 0; b < groupSize; ++b)
    {
        const auto j = first + b;
        leftFilters[j].ic1eq = ic1L[b];
        leftFilters[j].ic2eq = ic2L[b];
        rightFilters[j].ic1eq = ic1R[b];
        rightFilters[j].ic2eq = ic2R[b];
        smoothedGain[j] = gain[b];
    }
}

VOSSMERE_WIDEST_VECTORS
void ReferenceEngine::Bank::process (const float* dryL, const float* dryR, float* sumL, float* sumR, int numSamples) noexcept
{
    std::fill (sumL, sumL + numSamples, 0.0f);
    std::fill (sumR, sumR + numSamples, 0.0f);

    const auto bands = (size_t) numBands;
    size_t j = 0;

    for (; j + bandGroupSize <= bands; j += bandGroupSize)
        processGroup<bandGroupSize> (j, dryL, dryR, sumL, sumR, numSamples);

    for (; j < bands; ++j)
        processGroup<1> (j, dryL, dryR, sumL, sumR, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        sumL[i] *= makeupGain;
        sumR[i] *= makeupGain;
    }
}

namespace
{
constexpr int maxSubBlockSize = 32;
constexpr double defaultTempo = 120.0;
constexpr double smootherRampSeconds = 0.02;
constexpr float meterDecay = 0.8f;

bool isOn (const std::atomic<float>* parameter) noexcept
{
    return parameter->load() > 0.5f;
}

float largestMagnitude (float peak, float a, float b) noexcept
{
    return std::max ({ peak, std::abs (a), std::abs (b) });
}
} // namespace

ReferenceEngine::ReferenceEngine (juce::AudioProcessorValueTreeState& state)
    : parameters (state)
{
    for (auto& level : bandLevels)
        level.store (1.0f);

    const float initialWaveParams[] { 1.5f, 0.3f, 0.0f, 0.0f, 1.0f, 0.5f };

    for (size_t i = 0; i < displayWaveParams.size(); ++i)
        displayWaveParams[i].store (initialWaveParams[i]);
}

void ReferenceEngine::prepareToPlay (double newSampleRate)
{
    sampleRate = newSampleRate;

    filterBank.prepare (sampleRate, kNumBands);
    filterBank.setQ (3.0);
    filterBank.setWidth (1.0f);
    filterBank.reset();

    for (auto& modulator : modulators)
        modulator.reset();

    wavePhase = 0.0;

    // Start from the current values, so that a restart does not ramp in from silence.
    inGainSmoother.reset (sampleRate, smootherRampSeconds);
    inGainSmoother.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (parameters.inGainParam->load()));
    outGainSmoother.reset (sampleRate, smootherRampSeconds);
    outGainSmoother.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (parameters.outGainParam->load()));
    mixSmoother.reset (sampleRate, smootherRampSeconds);
    mixSmoother.setCurrentAndTargetValue (parameters.mixParam->load());
}

// Runs on the audio thread: nothing here allocates, locks or waits. The JUCE calls on this path
// (play head position, buffer pointers, smoothers, decibel conversion) are lock-free.
void ReferenceEngine::processBlock (juce::AudioBuffer<float>& buffer, juce::AudioPlayHead* playHead, int numInputChannels)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples == 0 || buffer.getNumChannels() < 2)
        return;

    if (numInputChannels == 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    filterBank.setQ ((double) parameters.resonanceParam->load());
    filterBank.setWidth (parameters.widthParam->load());

    const auto release = parameters.releaseParam->load();
    const auto releaseMs = release < 1.0f ? 1.0f : release;
    filterBank.releaseCoef = (float) std::exp (-1.0 / ((double) releaseMs * 0.001 * filterBank.sampleRate));

    inGainSmoother.setTargetValue (juce::Decibels::decibelsToGain (parameters.inGainParam->load()));
    outGainSmoother.setTargetValue (juce::Decibels::decibelsToGain (parameters.outGainParam->load()));
    mixSmoother.setTargetValue (parameters.mixParam->load());

    const auto sync = isOn (parameters.syncParam);
    const auto freeze = isOn (parameters.freezeParam);
    const auto direction = isOn (parameters.reverseParam) ? -1.0 : 1.0;
    const auto beats = syncDivisionBeats ((int) parameters.syncDivParam->load());
    const auto analog = parameters.analogParam->load();

    auto bpm = defaultTempo;
    auto hostLocked = false;
    auto ppq = 0.0;

    if (auto* hostPlayHead = playHead)
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            if (const auto tempo = position->getBpm())
                bpm = *tempo;

            if (const auto ppqPosition = position->getPpqPosition(); ppqPosition && position->getIsPlaying())
            {
                hostLocked = true;
                ppq = *ppqPosition;
            }
        }
    }

    const auto rateHz = sync ? bpm / 60.0 / beats : (double) parameters.rateParam->load();

    const auto multiply = parameters.multiplyParam->load();
    const auto ripple = parameters.rippleParam->load();
    const auto scan = parameters.scanParam->load();
    const auto offset = parameters.offsetParam->load();
    const auto invert = parameters.invertParam->load();
    const auto gravity = parameters.gravityParam->load();

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    auto inPeak = 0.0f;
    auto outPeak = 0.0f;
    const auto phaseIncrement = rateHz * direction;

    for (int start = 0; start < numSamples; start += maxSubBlockSize)
    {
        const auto n = std::min (maxSubBlockSize, numSamples - start);
        const auto dt = (double) n / sampleRate;

        if (! freeze)
        {
            if (sync && hostLocked)
            {
                // Locked to the host, the wave sits where the song position puts it, unwrapped, so that
                // the ripple never jumps.
                wavePhase = direction * (ppq + ((double) start / sampleRate) * bpm / 60.0) / beats;
            }
            else
            {
                const auto p = wavePhase + phaseIncrement * dt;
                wavePhase = p - std::floor (p);
            }
        }

        const auto params = modulateWave ({ multiply, ripple, scan, offset, invert, gravity }, dt);
        filterBank.updateDrift (analog, dt);
        updateBandTargets (params, parameters.depthParam->load());
        processSamples (left + start, right + start, n, inPeak, outPeak);
    }

    // The audio thread is the only writer, so a plain load and store is enough.
    inputLevel.store (std::max (inputLevel.load (std::memory_order_relaxed) * meterDecay, inPeak));
    outputLevel.store (std::max (outputLevel.load (std::memory_order_relaxed) * meterDecay, outPeak));
}

WaveParams ReferenceEngine::modulateWave (const WaveParams& base, double dt) noexcept
{
    std::array<float, 3> modulation;

    for (size_t m = 0; m < modulators.size(); ++m)
    {
        const auto shape = (int) parameters.modShapeParams[m]->load();
        const auto rate = parameters.modRateParams[m]->load();
        const auto depth = parameters.modDepthParams[m]->load();
        modulation[m] = depth * modulators[m].advance (shape, rate, dt);
    }

    // The offset may leave 0..1 (the wave wraps anyway); invert and gravity may not.
    auto params = base;
    params.offset = base.offset + 0.5f * modulation[0];
    params.invert = std::clamp (base.invert + modulation[1], -1.0f, 1.0f);
    params.gravity = std::clamp (base.gravity + 0.5f * modulation[2], 0.0f, 1.0f);
    return params;
}

void ReferenceEngine::processSamples (float* left, float* right, int numSamples,
                                             float& inPeak, float& outPeak) noexcept
{
    std::array<float, maxSubBlockSize> dryL, dryR, sumL, sumR;

    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        const auto gIn = inGainSmoother.getNextValue();
        dryL[i] = gIn * left[i];
        dryR[i] = gIn * right[i];
        inPeak = largestMagnitude (inPeak, dryL[i], dryR[i]);
    }

    filterBank.process (dryL.data(), dryR.data(), sumL.data(), sumR.data(), numSamples);

    const auto saturate = filterBank.analogAmount > 0.0001f;
    const auto drive = 1.0f + 2.5f * filterBank.analogAmount;

    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        auto wetL = sumL[i];
        auto wetR = sumR[i];

        // Unity gain for small signals, a soft ceiling at ±1 / drive.
        if (saturate)
        {
            wetL = std::tanh (drive * wetL) / drive;
            wetR = std::tanh (drive * wetR) / drive;
        }

        // The dry signal already carries the input gain.
        const auto mix = mixSmoother.getNextValue();
        const auto gOut = outGainSmoother.getNextValue();
        const auto outL = ((wetL - dryL[i]) * mix + dryL[i]) * gOut;
        const auto outR = ((wetR - dryR[i]) * mix + dryR[i]) * gOut;

        left[i] = outL;
        right[i] = outR;
        outPeak = largestMagnitude (outPeak, outL, outR);
    }
}

void ReferenceEngine::updateBandTargets (const WaveParams& params, float depth) noexcept
{
    waveShape.prepare (wavePhase, params);

    // The editor may see two successive sub-blocks mixed; it only draws them.
    displayPhase.store (wavePhase, std::memory_order_relaxed);

    const float published[] { params.multiply, params.ripple, params.scan,
                              params.offset, params.invert, params.gravity };

    for (size_t i = 0; i < displayWaveParams.size(); ++i)
        displayWaveParams[i].store (published[i], std::memory_order_relaxed);

    const auto areaLow = parameters.areaLowParam->load();
    const auto areaHigh = parameters.areaHighParam->load();
    const auto lo = std::min (areaHigh, areaLow);
    const auto hi = std::max (areaHigh, areaLow);
    const auto areaLin = juce::Decibels::decibelsToGain (parameters.areaGainParam->load());
    const auto slope = parameters.areaSlopeParam->load();
    const auto bands = filterBank.numBands;

    for (int j = 0; j < bands; ++j)
    {
        // The zone works on the nominal centres; the drift does not move a band across an edge.
        const auto fc = (float) filterBank.centreHz[(size_t) j];
        const auto w = waveShape.evaluate ((float) j / (float) (bands - 1));
        const auto waveLin = juce::Decibels::decibelsToGain ((1.0f - w) * (-depth));

        auto octavesOutside = 0.0f;

        if (lo > fc)
            octavesOutside = std::log2 (lo / fc);

        if (fc > hi)
            octavesOutside = std::log2 (fc / hi);

        const auto t = octavesOutside <= 0.0f ? 0.0f
                     : slope <= 0.001f        ? 1.0f
                                              : std::min (octavesOutside / slope, 1.0f);

        const auto target = (areaLin - waveLin) * t + waveLin;
        filterBank.targetGain[(size_t) j] = target;
        bandLevels[(size_t) j].store (target, std::memory_order_relaxed);
    }

    displayBandCount.store (bands, std::memory_order_relaxed);
}
