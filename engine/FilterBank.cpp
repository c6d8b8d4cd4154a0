#include "engine/FilterBank.h"

#include "engine/Modulator.h"
#include "engine/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <new>

#if defined (__GNUC__)
 #define VOSSMERE_FORCE_INLINE __attribute__ ((always_inline)) inline
#else
 #define VOSSMERE_FORCE_INLINE inline
#endif

// The bank's hot loop has a second build for CPUs with AVX2, chosen once by prepare().
#if defined (__GNUC__) && defined (__x86_64__)
 #define VOSSMERE_HAS_AVX2_PATH 1
#else
 #define VOSSMERE_HAS_AVX2_PATH 0
#endif

namespace
{
using Doubles = double __attribute__ ((vector_size (32)));
using Floats4 = float __attribute__ ((vector_size (16)));
using Floats8 = float __attribute__ ((vector_size (32)));

// The bank's working copy for one call, a structure of arrays: lane 2j is band j of the left channel,
// lane 2j + 1 band j of the right, so that both channels' filters run side by side in vector lanes.
// Each band's gain glide runs in both of its lanes, which give the same value.
constexpr int maxLanes = 2 * FilterBank::kNumBands;
constexpr int lanesPerGroup = 16;
constexpr int maxSamplesPerPass = 32;

struct BankLanes
{
    alignas (32) double ic1[maxLanes];
    alignas (32) double ic2[maxLanes];
    // Each filter's a1, a2 and a3 doubled and its k halved: see runGroup.
    alignas (32) double twoA1[maxLanes];
    alignas (32) double twoA2[maxLanes];
    alignas (32) double twoA3[maxLanes];
    alignas (32) double halfK[maxLanes];
    alignas (32) float gain[maxLanes];
    alignas (32) float target[maxLanes];
    alignas (32) float weight[maxLanes];
    alignas (32) float level[maxLanes];
    int numGroups = 0;
    int numBands = 0;
    bool levelMoves = false;
};

// One pass of at most 32 samples: the inputs as doubles, each sample's [left, right, left, right], the
// weighted band outputs of the lanes that ran last, in lane order, and each sample's [left, right] sums
// of the bands so far.
struct BankPass
{
    alignas (32) double input[maxSamplesPerPass][4];
    alignas (32) float terms[maxSamplesPerPass][lanesPerGroup];
    alignas (32) Floats4 sums[maxSamplesPerPass];
};

// What one call works in, placed in the bank's workspace on a cache line.
struct BankWorkspace
{
    BankLanes lanes;
    BankPass pass;
};

constexpr size_t workspaceAlignment = 64;

// The helpers here are always inlined, so that no vector crosses a real call: the compilers' note that
// 32-byte vectors are passed differently with and without AVX does not apply.
#if defined (__clang__)
 #pragma clang diagnostic ignored "-Wpsabi"
#elif defined (__GNUC__)
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

// Loads and stores that assume no alignment: MinGW's GCC cannot align its stack beyond 16 bytes.
template <typename Vector, typename Scalar>
VOSSMERE_FORCE_INLINE Vector loadLanes (const Scalar* data, int index) noexcept
{
    Vector lanes;
    std::memcpy (&lanes, data + index, sizeof (Vector));
    return lanes;
}

template <typename Vector, typename Scalar>
VOSSMERE_FORCE_INLINE void storeLanes (Scalar* data, int index, const Vector& lanes) noexcept
{
    std::memcpy (data + index, &lanes, sizeof (Vector));
}

// Svf::processSample's arithmetic and the band weighting, lane by lane, for one group of lanes through
// the whole pass. The group's filter states stay in registers from one sample to the next. Unfused,
// every result is the same to the bit as the scalar code's; the fused build lets the multiplies and
// adds of the filter step fuse, which moves its double results in the last place only.
template <int vectorsPerGroup, bool fused, bool withLevel>
VOSSMERE_FORCE_INLINE void runGroup (BankLanes& lanes, BankPass& pass, int first, int numSamples, float coef) noexcept
{
    static_assert (vectorsPerGroup % 2 == 0);
    constexpr int floatVectors = vectorsPerGroup / 2;

    Doubles ic1[(size_t) vectorsPerGroup], ic2[(size_t) vectorsPerGroup];
    Floats8 gain[(size_t) floatVectors];

    for (int v = 0; v < vectorsPerGroup; ++v)
    {
        ic1[v] = loadLanes<Doubles> (lanes.ic1, first + 4 * v);
        ic2[v] = loadLanes<Doubles> (lanes.ic2, first + 4 * v);
    }

    for (int v = 0; v < floatVectors; ++v)
        gain[v] = loadLanes<Floats8> (lanes.gain, first + 8 * v);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = loadLanes<Doubles> (pass.input[i], 0);
        Floats4 y[(size_t) vectorsPerGroup];

        for (int v = 0; v < vectorsPerGroup; ++v)
        {
            const auto twoA1 = loadLanes<Doubles> (lanes.twoA1, first + 4 * v);
            const auto twoA2 = loadLanes<Doubles> (lanes.twoA2, first + 4 * v);
            const auto twoA3 = loadLanes<Doubles> (lanes.twoA3, first + 4 * v);
            const auto halfK = loadLanes<Doubles> (lanes.halfK, first + 4 * v);

            // Twice bp and twice lp, which the updates need: scaling by two is exact, so these are
            // 2 × bp and 2 × lp to the bit, and (k / 2) × 2bp is k × bp to the bit.
            const auto d = x - ic2[v];
            const auto twoBp = twoA1 * ic1[v] + twoA2 * d;
            const auto twoLp = (ic2[v] + ic2[v]) + twoA2 * ic1[v] + twoA3 * d;
            y[v] = __builtin_convertvector (halfK * twoBp, Floats4);
            ic1[v] = twoBp - ic1[v];
            ic2[v] = twoLp - ic2[v];
        }

        for (int v = 0; v < floatVectors; ++v)
        {
            const auto target = loadLanes<Floats8> (lanes.target, first + 8 * v);
            auto glide = (gain[v] - target) * coef;

            // The glide stays unfused in every build, rounded as the scalar code rounds it. Clang fuses
            // only within a statement; GCC also across statements, unless the product is pinned.
           #if ! defined (__clang__)
            if constexpr (fused)
                asm ("" : "+x" (glide));
           #endif

            gain[v] = glide + target;

            const auto output = __builtin_shufflevector (y[2 * v], y[2 * v + 1], 0, 1, 2, 3, 4, 5, 6, 7);
            auto term = (output * loadLanes<Floats8> (lanes.weight, first + 8 * v)) * gain[v];

            if constexpr (withLevel)
                term *= loadLanes<Floats8> (lanes.level, first + 8 * v);

            storeLanes (pass.terms[i], 8 * v, term);
        }
    }

    for (int v = 0; v < vectorsPerGroup; ++v)
    {
        storeLanes (lanes.ic1, first + 4 * v, ic1[v]);
        storeLanes (lanes.ic2, first + 4 * v, ic2[v]);
    }

    for (int v = 0; v < floatVectors; ++v)
        storeLanes (lanes.gain, first + 8 * v, gain[v]);
}

// Each sample's two sums add the bands in band order, as the scalar code does (floating-point
// addition is not associative), the bands of the lanes that ran last onto the sums so far; the left
// and right sums of a band ride in one vector, and several samples run at once to hide the additions'
// latency.
template <int samplesAtOnce>
VOSSMERE_FORCE_INLINE void addBands (BankPass& pass, int start, int numBands) noexcept
{
    Floats4 sums[(size_t) samplesAtOnce];

    for (int s = 0; s < samplesAtOnce; ++s)
        sums[s] = pass.sums[start + s];

    for (int j = 0; j < numBands; ++j)
        for (int s = 0; s < samplesAtOnce; ++s)
        {
            double pair;
            std::memcpy (&pair, pass.terms[start + s] + 2 * j, sizeof (pair));
            sums[s] += (Floats4) Doubles2 { pair, 0.0 };
        }

    for (int s = 0; s < samplesAtOnce; ++s)
        pass.sums[start + s] = sums[s];
}

template <int vectorsPerGroup, bool fused>
VOSSMERE_FORCE_INLINE void runPass (BankLanes& lanes, BankPass& pass, const float* dryL, const float* dryR,
                                    float* sumL, float* sumR, int numSamples, float coef, float makeupGain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = (double) dryL[i], r = (double) dryR[i];
        pass.input[i][0] = l;
        pass.input[i][1] = r;
        pass.input[i][2] = l;
        pass.input[i][3] = r;
    }

    constexpr int lanesPerRun = 4 * vectorsPerGroup;

    for (int i = 0; i < numSamples; ++i)
        pass.sums[i] = Floats4 {};

    for (int first = 0; first < lanes.numGroups * lanesPerGroup; first += lanesPerRun)
    {
        if (lanes.levelMoves)
            runGroup<vectorsPerGroup, fused, true> (lanes, pass, first, numSamples, coef);
        else
            runGroup<vectorsPerGroup, fused, false> (lanes, pass, first, numSamples, coef);

        const auto numBandsRun = std::clamp (lanes.numBands - first / 2, 0, lanesPerRun / 2);
        int i = 0;

        for (; i + 8 <= numSamples; i += 8)
            addBands<8> (pass, i, numBandsRun);

        for (; i < numSamples; ++i)
            addBands<1> (pass, i, numBandsRun);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        sumL[i] = pass.sums[i][0] * makeupGain;
        sumR[i] = pass.sums[i][1] * makeupGain;
    }
}

// Two builds of the same pass: the baseline, for every x86-64 CPU, and one for CPUs with AVX2 and FMA,
// wider and fused. A plain target attribute and a choice made in prepare() rather than an ifunc
// clone, which the Windows build could not resolve.
void runPassBaseline (BankLanes& lanes, BankPass& pass, const float* dryL, const float* dryR, float* sumL,
                      float* sumR, int numSamples, float coef, float makeupGain) noexcept
{
    runPass<2, false> (lanes, pass, dryL, dryR, sumL, sumR, numSamples, coef, makeupGain);
}

#if VOSSMERE_HAS_AVX2_PATH
__attribute__ ((target ("avx2,fma")))
void runPassAvx2 (BankLanes& lanes, BankPass& pass, const float* dryL, const float* dryR, float* sumL,
                  float* sumR, int numSamples, float coef, float makeupGain) noexcept
{
    runPass<4, true> (lanes, pass, dryL, dryR, sumL, sumR, numSamples, coef, makeupGain);
}
#endif
} // namespace

double bandCentreFrequency (int band, int numBands) noexcept
{
    const auto position = numBands <= 1 ? 0.5 : (double) band / (double) (numBands - 1);
    return 40.0 * std::pow (400.0, position);
}

void FilterBank::prepare (double newSampleRate, int newNumBands) noexcept
{
    sampleRate = newSampleRate;
    codePath = cpuHasAvx2() ? CodePath::avx2 : CodePath::baseline;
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
    const auto detune = 1.0 + 0.004 * (double) analog;
    alignas (16) double octaves[kNumBands + 1];

    for (size_t j = 0; j < (size_t) numBands; ++j)
    {
        pitchWalk[j] += step * (0.35f * (float) nextRandomBipolar (driftRng));
        pitchWalk[j] *= 0.995f;
        levelWalk[j] += step * (0.35f * (float) nextRandomBipolar (driftRng));
        levelWalk[j] *= 0.995f;
        pitchDrift[j] = (pitchDrift[j] - pitchWalk[j]) * a + pitchWalk[j];
        levelDrift[j] = (levelDrift[j] - levelWalk[j]) * a + levelWalk[j];
        octaves[j] = (double) (analog * 0.12f * std::clamp (pitchDrift[j], -1.0f, 1.0f));
    }

    // The powers and the tangents run two bands at a time in vector lanes. The right channel sits
    // slightly sharp, which widens the image a little.
    alignas (16) double left[kNumBands + 1], right[kNumBands + 1], a1[kNumBands + 1], a2[kNumBands + 1],
        a3[kNumBands + 1];
    octaves[numBands] = 0.0;

    for (int j = 0; j < numBands; j += 2)
    {
        Doubles2 lanes;
        vectormath::load (lanes, octaves + j);
        vectormath::store (octaves + j, vectormath::exp2 (lanes));
    }

    for (int j = 0; j < numBands; ++j)
    {
        const auto fL = octaves[j] * centreHz[(size_t) j];
        left[j] = Svf::warpAngle (fL, sampleRate);
        right[j] = Svf::warpAngle (detune * fL, sampleRate);
    }

    left[numBands] = right[numBands] = 0.0;
    const auto damping = k - Doubles2 {};

    for (auto* filters : { &leftFilters, &rightFilters })
    {
        auto* angles = filters == &leftFilters ? left : right;

        for (int j = 0; j < numBands; j += 2)
        {
            Doubles2 g, lanesA1, lanesA2, lanesA3;
            vectormath::load (g, angles + j);
            Svf::warpedCoefficients (vectormath::tan (g), damping, lanesA1, lanesA2, lanesA3);
            vectormath::store (a1 + j, lanesA1);
            vectormath::store (a2 + j, lanesA2);
            vectormath::store (a3 + j, lanesA3);
        }

        for (int j = 0; j < numBands; ++j)
        {
            auto& filter = (*filters)[(size_t) j];
            filter.k = k;
            filter.a1 = a1[j];
            filter.a2 = a2[j];
            filter.a3 = a3[j];
        }
    }
}

bool FilterBank::cpuHasAvx2() noexcept
{
   #if VOSSMERE_HAS_AVX2_PATH
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
   #else
    return false;
   #endif
}

void FilterBank::setCodePath (CodePath path) noexcept
{
    codePath = path == CodePath::avx2 && ! cpuHasAvx2() ? CodePath::baseline : path;
}

void FilterBank::process (const float* dryL, const float* dryR, float* sumL, float* sumR, int numSamples) noexcept
{
    static_assert (sizeof (BankWorkspace) + workspaceAlignment - 1 <= kWorkspaceBytes);
    void* space = workspace;
    auto room = sizeof (workspace);
    std::align (workspaceAlignment, sizeof (BankWorkspace), space, room);
    auto& [lanes, pass] = *new (space) BankWorkspace;

    // The lanes lie inside this bank, and their stores are byte copies, so the compiler cannot tell
    // that they leave the other members alone: what the loops below need is read once, here.
    const auto bands = numBands;
    const auto levelScale = analogAmount * 0.25f;

    lanes.numBands = bands;
    lanes.numGroups = (2 * bands + lanesPerGroup - 1) / lanesPerGroup;

    for (int j = 0; j < bands; ++j)
    {
        const auto& l = leftFilters[(size_t) j];
        const auto& r = rightFilters[(size_t) j];
        const auto left = 2 * j, right = 2 * j + 1;

        lanes.ic1[left] = l.ic1eq;
        lanes.ic2[left] = l.ic2eq;
        lanes.twoA1[left] = 2.0 * l.a1;
        lanes.twoA2[left] = 2.0 * l.a2;
        lanes.twoA3[left] = 2.0 * l.a3;
        lanes.halfK[left] = 0.5 * l.k;
        lanes.ic1[right] = r.ic1eq;
        lanes.ic2[right] = r.ic2eq;
        lanes.twoA1[right] = 2.0 * r.a1;
        lanes.twoA2[right] = 2.0 * r.a2;
        lanes.twoA3[right] = 2.0 * r.a3;
        lanes.halfK[right] = 0.5 * r.k;
    }

    for (int j = 0; j < bands; ++j)
    {
        const auto u = (size_t) j;
        const auto left = 2 * j, right = 2 * j + 1;

        lanes.gain[left] = lanes.gain[right] = smoothedGain[u];
        lanes.target[left] = lanes.target[right] = targetGain[u];
        lanes.weight[left] = widthGainL[u];
        lanes.weight[right] = widthGainR[u];

    }

    // The drift moves only between calls, so the level factor holds for the whole call. Four bands at a
    // time, the clamp as two lane-wise choices, which give what std::clamp gives, not a number included.
    using Mask4 = decltype (Floats4 {} < Floats4 {});
    Mask4 moved {};

    for (int j = 0; j < bands; j += 4)
    {
        Floats4 drift;
        std::memcpy (&drift, levelDrift.data() + j, sizeof (drift));
        drift = (Floats4) (((Mask4) (Floats4 {} - 1.0f) & (drift < -1.0f)) | ((Mask4) drift & ~(drift < -1.0f)));
        drift = (Floats4) (((Mask4) (Floats4 {} + 1.0f) & (1.0f < drift)) | ((Mask4) drift & ~(1.0f < drift)));
        const auto level = 1.0f + levelScale * drift;
        moved |= level != 1.0f;
        storeLanes (lanes.level, 2 * j, __builtin_shufflevector (level, level, 0, 0, 1, 1));
        storeLanes (lanes.level, 2 * j + 4, __builtin_shufflevector (level, level, 2, 2, 3, 3));
    }

    lanes.levelMoves = (moved[0] | moved[1] | moved[2] | moved[3]) != 0;

    // The lanes of a last, partly used group run silent filters that nobody listens to.
    for (int lane = 2 * bands; lane < lanes.numGroups * lanesPerGroup; ++lane)
    {
        lanes.ic1[lane] = lanes.ic2[lane] = lanes.twoA1[lane] = lanes.twoA2[lane] = lanes.twoA3[lane] = lanes.halfK[lane] = 0.0;
        lanes.gain[lane] = lanes.target[lane] = lanes.weight[lane] = lanes.level[lane] = 0.0f;
    }

   #if VOSSMERE_HAS_AVX2_PATH
    const auto run = codePath == CodePath::avx2 ? runPassAvx2 : runPassBaseline;
   #else
    const auto run = runPassBaseline;
   #endif

    for (int start = 0; start < numSamples; start += maxSamplesPerPass)
        run (lanes, pass, dryL + start, dryR + start, sumL + start, sumR + start,
             std::min (maxSamplesPerPass, numSamples - start), releaseCoef, makeupGain);

    for (int j = 0; j < bands; ++j)
    {
        leftFilters[(size_t) j].ic1eq = lanes.ic1[2 * j];
        leftFilters[(size_t) j].ic2eq = lanes.ic2[2 * j];
        rightFilters[(size_t) j].ic1eq = lanes.ic1[2 * j + 1];
        rightFilters[(size_t) j].ic2eq = lanes.ic2[2 * j + 1];
        smoothedGain[(size_t) j] = lanes.gain[2 * j];
    }
}
