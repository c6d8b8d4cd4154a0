#include <gtest/gtest.h>

#include "engine/FilterBank.h"
#include "engine/Modulator.h"

#include <cmath>

namespace
{
constexpr double subBlock = 32.0 / 44100.0;

FilterBank preparedBank()
{
    FilterBank bank;
    bank.prepare (44100.0, 64);
    bank.setQ (4.5);
    bank.setWidth (1.0f);
    bank.reset();
    return bank;
}

void expectSameCoefficients (const Svf& a, const Svf& b, const char* what)
{
    EXPECT_EQ (a.k, b.k) << what;
    EXPECT_EQ (a.a1, b.a1) << what;
    EXPECT_EQ (a.a2, b.a2) << what;
    EXPECT_EQ (a.a3, b.a3) << what;
}

// The drift takes its powers and tangents eight bands at a time in vector lanes, which round a little
// differently from the C library's.
void expectNearlySameCoefficients (const Svf& a, const Svf& b, const char* what)
{
    EXPECT_EQ (a.k, b.k) << what;
    EXPECT_NEAR (a.a1, b.a1, 1.0e-14 * b.a1) << what;
    EXPECT_NEAR (a.a2, b.a2, 1.0e-14 * b.a2) << what;
    EXPECT_NEAR (a.a3, b.a3, 1.0e-14 * b.a3) << what;
}

TEST (AnalogDrift, FirstUpdateComesInTheFifthSubBlock)
{
    auto bank = preparedBank();
    const auto nominal = bank;

    for (int subBlockIndex = 1; subBlockIndex <= 4; ++subBlockIndex)
    {
        bank.updateDrift (0.5f, subBlock);
        EXPECT_EQ (bank.pitchWalk[0], 0.0f) << subBlockIndex;
        EXPECT_EQ (bank.driftRng, 12345u) << subBlockIndex;
    }

    EXPECT_TRUE (bank.driftActive);
    EXPECT_EQ (bank.analogAmount, 0.5f);
    expectSameCoefficients (bank.leftFilters[0], nominal.leftFilters[0], "before the update");

    bank.updateDrift (0.5f, subBlock);

    const auto elapsed = 160.0 / 44100.0;
    const auto step = std::sqrt (20.0 * elapsed);
    EXPECT_NEAR (bank.pitchWalk[0], step * 0.35 * -0.959195 * 0.995, 1.0e-6);
    EXPECT_NEAR (bank.levelWalk[0], step * 0.35 * -0.966904 * 0.995, 1.0e-6);
    EXPECT_NEAR (bank.pitchDrift[0], bank.pitchWalk[0] * (1.0 - std::exp (-elapsed / 0.35)), 1.0e-7);
    EXPECT_EQ (bank.driftTimer, 0.0);

    // 128 draws: two per band, pitch first.
    uint32_t generator = 12345;
    for (int draw = 0; draw < 128; ++draw)
        nextRandomBipolar (generator);
    EXPECT_EQ (bank.driftRng, generator);

    // The drifted bands: the left at its drifted pitch, the right 0.2 % above it at analog 0.5.
    for (size_t j : { 0u, 31u, 63u })
    {
        const auto fL = std::pow (2.0, (double) (0.5f * 0.12f * bank.pitchDrift[j])) * bank.centreHz[j];
        Svf left, right;
        left.setCoefficients (fL, 44100.0, 1.0 / 4.5);
        right.setCoefficients (1.002 * fL, 44100.0, 1.0 / 4.5);
        expectNearlySameCoefficients (bank.leftFilters[j], left, "left");
        expectNearlySameCoefficients (bank.rightFilters[j], right, "right");
    }

    // The make-up gain stays that of the nominal bank.
    EXPECT_EQ (bank.makeupGain, nominal.makeupGain);
}

TEST (AnalogDrift, SwitchingOffRestoresTheNominalBankAndKeepsTheWalks)
{
    auto bank = preparedBank();
    const auto nominal = bank;

    for (int i = 0; i < 50; ++i)
        bank.updateDrift (1.0f, subBlock);

    const auto walks = bank.pitchWalk;
    bank.makeupGain = 123.0f;

    // At 0.0001 the drift counts as off.
    bank.updateDrift (0.0001f, subBlock);

    EXPECT_FALSE (bank.driftActive);
    EXPECT_EQ (bank.analogAmount, 0.0001f);
    EXPECT_EQ (bank.pitchWalk, walks);

    for (size_t j = 0; j < 64; ++j)
    {
        EXPECT_EQ (bank.pitchDrift[j], 0.0f);
        EXPECT_EQ (bank.levelDrift[j], 0.0f);
        expectSameCoefficients (bank.leftFilters[j], nominal.leftFilters[j], "left");
        expectSameCoefficients (bank.rightFilters[j], nominal.rightFilters[j], "right");
    }

    EXPECT_EQ (bank.makeupGain, nominal.makeupGain);

    // Once off, further sub-blocks recompute nothing.
    bank.makeupGain = 123.0f;
    bank.updateDrift (0.0f, subBlock);
    EXPECT_EQ (bank.makeupGain, 123.0f);

    // Switched on again, the drift starts from zero and the walks go on from where they were.
    const auto elapsed = bank.driftTimer + 0.003;
    auto generator = bank.driftRng;
    const auto draw = (float) nextRandomBipolar (generator);
    const auto step = (float) std::sqrt (20.0 * elapsed);
    const auto a = (float) std::exp (-elapsed / 0.35);

    bank.updateDrift (1.0f, 0.003);

    const auto walk = (walks[0] + step * (0.35f * draw)) * 0.995f;
    EXPECT_EQ (bank.pitchWalk[0], walk);
    EXPECT_EQ (bank.pitchDrift[0], (0.0f - walk) * a + walk);
}
} // namespace
