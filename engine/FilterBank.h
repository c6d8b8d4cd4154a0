#pragma once

#include "engine/Svf.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Nominal centre of a band: 64 bands spread logarithmically from 40 Hz to 16 kHz; 800 Hz when there
// is at most one band.
double bandCentreFrequency (int band, int numBands) noexcept;

// The 64 band-pass filters of each channel, the band gains that follow the wave, the stereo width
// weights, the make-up gain that keeps the summed bank near unity, and the analog drift. A plain
// value: no heap memory, nothing virtual. Its state is open to the processor, which sets the band
// targets and the release from the parameters, and to the tests.
class FilterBank
{
public:
    static constexpr int kNumBands = 64;

    template <typename Type>
    using PerBand = std::array<Type, kNumBands>;

    void prepare (double newSampleRate, int newNumBands) noexcept;
    void reset() noexcept;
    void clearStates() noexcept;

    // Both recompute only for a real move (0.0001 or more), so they can be called every block.
    void setQ (double newQ) noexcept;
    void setWidth (float newWidth) noexcept;

    void updateWidthGains() noexcept;
    void updateCoefficients() noexcept;
    void updateMakeupGain() noexcept;

    // One drift step of dt seconds with the current analog amount; called once per sub-block.
    void updateDrift (float analog, double dt) noexcept;

    // Runs numSamples of the dry signal (after the input gain) through every band, gliding each band's
    // gain towards its target, and writes the weighted band sums after the make-up gain.
    void process (const float* dryL, const float* dryR, float* sumL, float* sumR, int numSamples) noexcept;

    double sampleRate = 44100.0;
    int numBands = 0;
    double q = -1.0;      // -1 until coefficients are computed
    float width = -1.0f;  // -1 until width gains are computed
    float releaseCoef = 0.99f; // per-sample glide of the band gains
    float makeupGain = 1.0f;

    PerBand<double> centreHz {};
    PerBand<Svf> leftFilters {};
    PerBand<Svf> rightFilters {};
    PerBand<float> smoothedGain {};
    PerBand<float> targetGain {};
    PerBand<float> widthGainL {};
    PerBand<float> widthGainR {};

    PerBand<float> pitchDrift {};
    PerBand<float> levelDrift {};
    PerBand<float> pitchWalk {};
    PerBand<float> levelWalk {};
    float analogAmount = 0.0f;
    double driftTimer = 0.0;
    bool driftActive = false;
    uint32_t driftRng = 12345;

    // The per-sample loop has a baseline build, the same to the bit as the band-by-band arithmetic,
    // and, on x86-64 with GCC or clang, one for CPUs with AVX2 and FMA, whose fused steps differ from
    // it in the last place of the filters' double values only. prepare() picks the best this CPU
    // runs; tests may pick the baseline to compare.
    enum class CodePath { baseline, avx2 };
    void setCodePath (CodePath path) noexcept;
    CodePath getCodePath() const noexcept { return codePath; }
    static bool cpuHasAvx2() noexcept;

private:
    CodePath codePath = CodePath::baseline;

    // process()'s working space (the filters as vector lanes, each pass's band terms and sums, laid
    // out in FilterBank.cpp), kept here because some hosts give their audio threads small stacks.
    // Plain bytes placed on a cache line at run time: an over-aligned bank could not sit on MinGW's
    // stack, which is aligned to 16 bytes only.
    static constexpr size_t kWorkspaceBytes = 12 * 1024;
    alignas (16) std::byte workspace[kWorkspaceBytes];
};
