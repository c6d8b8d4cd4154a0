#include "engine/FilterBank.h"

#include "engine/Modulator.h"

#include <algorithm>
#include <cmath>
#include <complex>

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

double bandCentreFrequency (int band, int numBands) noexcept
{
    const auto position = numBands <= 1 ? 0.5 : (double) band / (double) (numBands - 1);
    return 40.0 * std::pow (400.0, position);
}

void FilterBank::prepare (double newSampleRate, int newNumBands) noexcept
{
    sampleRate = newSampleRate;
    q = -1.0;
    width = -1.0f;
    numBands = std::clamp (newNumBands, 0, kNumBands);

    for (int j = 0; j < numBands; ++j)
        centreHz[(size_t) j] = bandCentreFrequency (j, numBands);

    clearStates();

    updateWidthGains();
    updateCoefficients();
}

void FilterBank::reset() noexcept
{
    smoothedGain.fill (1.0f);
    targetGain.fill (1.0f);
    clearStates();
}

void FilterBank::clearStates() noexcept
{
    for (size_t j = 0; j < kNumBands; ++j)
    {
        leftFilters[j].reset();
        rightFilters[j].reset();
    }
}

void FilterBank::setQ (double newQ) noexcept
{
    if (std::abs (newQ - q) >= 0.0001)
    {
        q = newQ;
        updateCoefficients();
    }
}

void FilterBank::setWidth (float newWidth) noexcept
{
    if (std::abs (newWidth - width) >= 0.0001f)
    {
        width = newWidth;
        updateWidthGains();
        updateMakeupGain();
    }
}

void FilterBank::updateWidthGains() noexcept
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

void FilterBank::updateCoefficients() noexcept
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

void FilterBank::updateMakeupGain() noexcept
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

void FilterBank::updateDrift (float analog, double dt) noexcept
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
VOSSMERE_FORCE_INLINE void FilterBank::processGroup (size_t first, const float* dryL, const float* dryR,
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
void FilterBank::process (const float* dryL, const float* dryR, float* sumL, float* sumR, int numSamples) noexcept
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
