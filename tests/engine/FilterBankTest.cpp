#include <gtest/gtest.h>

#include "engine/FilterBank.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;

// A bank set up the way the processor sets it up before the first block.
FilterBank preparedBank (double sampleRate, double q, float width)
{
    FilterBank bank;
    bank.prepare (sampleRate, 64);
    bank.setQ (q);
    bank.setWidth (width);
    bank.reset();
    return bank;
}

void expectSameCoefficients (const Svf& a, const Svf& b)
{
    EXPECT_EQ (a.k, b.k);
    EXPECT_EQ (a.a1, b.a1);
    EXPECT_EQ (a.a2, b.a2);
    EXPECT_EQ (a.a3, b.a3);
}

TEST (FilterBank, CentreFrequenciesSpanFortyHertzToSixteenKilohertz)
{
    EXPECT_DOUBLE_EQ (bandCentreFrequency (0, 64), 40.0);
    EXPECT_DOUBLE_EQ (bandCentreFrequency (63, 64), 16000.0);
    EXPECT_NEAR (bandCentreFrequency (21, 64), 40.0 * std::cbrt (400.0), 1.0e-9);
    EXPECT_DOUBLE_EQ (bandCentreFrequency (0, 1), 800.0);
    EXPECT_DOUBLE_EQ (bandCentreFrequency (5, 0), 800.0);

    const auto bank = preparedBank (48000.0, 4.5, 1.0f);
    EXPECT_EQ (bank.numBands, 64);

    for (int j = 0; j < 64; ++j)
        EXPECT_EQ (bank.centreHz[(size_t) j], bandCentreFrequency (j, 64)) << j;
}

TEST (FilterBank, CentresAboveTheNyquistGuardShareItsCoefficients)
{
    // At 32 kHz the guard sits at 14400 Hz: band 62 (about 14.6 kHz) and band 63 (16 kHz) both get its
    // coefficients, band 61 (about 13.2 kHz) its own.
    const auto bank = preparedBank (32000.0, 4.5, 1.0f);

    Svf guard;
    guard.setCoefficients (14400.0, 32000.0, 1.0 / 4.5);

    ASSERT_GT (bank.centreHz[62], 14400.0);
    ASSERT_LT (bank.centreHz[61], 14400.0);
    expectSameCoefficients (bank.leftFilters[62], guard);
    expectSameCoefficients (bank.leftFilters[63], guard);
    expectSameCoefficients (bank.rightFilters[63], guard);
    EXPECT_NE (bank.leftFilters[61].a1, guard.a1);
}

TEST (FilterBank, QBelowThreeTenthsActsAsThreeTenths)
{
    const auto low = preparedBank (44100.0, 0.1, 1.0f);
    const auto floor = preparedBank (44100.0, 0.3, 1.0f);

    EXPECT_EQ (low.q, 0.1);
    EXPECT_DOUBLE_EQ (low.leftFilters[10].k, 1.0 / 0.3);

    for (size_t j = 0; j < 64; ++j)
        expectSameCoefficients (low.leftFilters[j], floor.leftFilters[j]);

    EXPECT_EQ (low.makeupGain, floor.makeupGain);
}

TEST (FilterBank, SettersIgnoreMovesBelowTheThreshold)
{
    auto bank = preparedBank (48000.0, 4.5, 0.5f);
    const auto before = bank.leftFilters[20];

    // A sentinel make-up gain shows whether anything was recomputed.
    bank.makeupGain = 123.0f;
    bank.setQ (4.5 + 0.00009);
    bank.setWidth (0.50009f);
    EXPECT_EQ (bank.q, 4.5);
    EXPECT_EQ (bank.width, 0.5f);
    EXPECT_EQ (bank.widthGainL[1], 0.5f);
    expectSameCoefficients (bank.leftFilters[20], before);
    EXPECT_EQ (bank.makeupGain, 123.0f);

    bank.setQ (4.5 + 0.0002);
    EXPECT_EQ (bank.q, 4.5002);
    EXPECT_NE (bank.leftFilters[20].k, before.k);
    EXPECT_NE (bank.makeupGain, 123.0f);

    bank.makeupGain = 123.0f;
    bank.setWidth (0.5002f);
    EXPECT_EQ (bank.widthGainL[1], 1.0f - 0.5002f);
    EXPECT_NE (bank.makeupGain, 123.0f);
}

TEST (FilterBank, NoCoefficientsWithoutAPositiveQ)
{
    FilterBank bank;
    bank.prepare (48000.0, 64);
    bank.makeupGain = 123.0f;

    // prepare leaves the Q sentinel, and a Q of 0 is no Q either.
    bank.updateCoefficients();
    bank.setQ (0.0);
    bank.updateMakeupGain();

    EXPECT_EQ (bank.leftFilters[0].a1, 0.0);
    EXPECT_EQ (bank.rightFilters[63].a1, 0.0);
    EXPECT_EQ (bank.makeupGain, 123.0f);
}

TEST (FilterBank, WidthTables)
{
    struct Case
    {
        float width;
        float evenL, evenR, oddL, oddR;
    };

    const Case cases[] { { 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
                         { 0.25f, 1.0f, 0.75f, 0.75f, 1.0f },
                         { 1.0f, 1.0f, 0.0f, 0.0f, 1.0f } };

    for (const auto& c : cases)
    {
        const auto bank = preparedBank (44100.0, 4.5, c.width);

        for (size_t j = 0; j < 64; j += 2)
        {
            EXPECT_EQ (bank.widthGainL[j], c.evenL) << c.width;
            EXPECT_EQ (bank.widthGainR[j], c.evenR) << c.width;
            EXPECT_EQ (bank.widthGainL[j + 1], c.oddL) << c.width;
            EXPECT_EQ (bank.widthGainR[j + 1], c.oddR) << c.width;
        }
    }

    // Before any width is set the tables are those of full width.
    FilterBank fresh;
    fresh.prepare (44100.0, 64);
    EXPECT_EQ (fresh.widthGainR[0], 0.0f);
    EXPECT_EQ (fresh.widthGainL[1], 0.0f);
}

TEST (FilterBank, MakeupGainKeepsTheSummedBankNearUnity)
{
    struct Case
    {
        double q;
        float width;
        float expected;
        float tolerance;
    };

    const Case cases[] { { 4.5, 1.0f, 0.5766f, 0.0005f }, { 3.0, 1.0f, 0.3979f, 0.0005f },
                         { 4.5, 0.0f, 0.2887f, 0.0005f }, { 20.0, 1.0f, 2.0017f, 0.0005f },
                         // Far above the resonance range the gain hits its ceiling ...
                         { 1000.0, 1.0f, 4.0f, 0.0f },
                         // ... and further still the response vanishes between the bands and is left alone.
                         { 1.0e6, 1.0f, 1.0f, 0.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (preparedBank (44100.0, c.q, c.width).makeupGain, c.expected, c.tolerance) << "Q " << c.q;

    // The make-up gain depends on the frequencies, not on the sample rate.
    EXPECT_EQ (preparedBank (96000.0, 4.5, 1.0f).makeupGain, preparedBank (44100.0, 4.5, 1.0f).makeupGain);
}

TEST (FilterBank, ABandPassesItsCentreAtUnityGain)
{
    const auto bank = preparedBank (48000.0, 4.5, 1.0f);

    for (size_t j : { 0u, 20u, 40u, 63u })
    {
        auto filter = bank.leftFilters[j];
        const auto frequency = bank.centreHz[j];
        double sumOfSquares = 0.0;

        // One second settles even the 40 Hz band; the amplitude is measured over the next second, from
        // the RMS, as the top band has only three samples per cycle.
        for (int i = 0; i < 2 * 48000; ++i)
        {
            const auto y = filter.processSample (std::sin (2.0 * pi * frequency * i / 48000.0));

            if (i >= 48000)
                sumOfSquares += y * y;
        }

        const auto amplitude = std::sqrt (2.0 * sumOfSquares / 48000.0);
        EXPECT_NEAR (amplitude, 1.0, 0.002) << "band " << j;
    }
}

TEST (FilterBank, ProcessRunsEveryBandInBandOrder)
{
    // The bank's block loop against the band-by-band definition, to the bit: filters in double, the
    // glide, width weight, gain and level factor in float, summed in band order, then the make-up
    // gain. Twelve bands also take the path for a count that is not a multiple of the vector group.
    // The baseline build is held to the bit; the AVX2 build fuses multiplies and adds (next test).
    for (int numBands : { 64, 12 })
    {
        FilterBank bank;
        bank.prepare (44100.0, numBands);
        bank.setCodePath (FilterBank::CodePath::baseline);
        bank.setQ (6.0);
        bank.setWidth (0.3f);
        bank.reset();
        bank.releaseCoef = 0.97f;
        bank.analogAmount = 0.6f;

        juce::Random random (numBands);
        for (size_t j = 0; j < 64; ++j)
        {
            bank.targetGain[j] = random.nextFloat();
            bank.levelDrift[j] = random.nextFloat() * 3.0f - 1.5f;
        }

        auto reference = bank;
        float dryL[32], dryR[32], sumL[32], sumR[32];

        for (int i = 0; i < 32; ++i)
        {
            dryL[i] = random.nextFloat() - 0.5f;
            dryR[i] = random.nextFloat() - 0.5f;
        }

        bank.process (dryL, dryR, sumL, sumR, 32);

        for (int i = 0; i < 32; ++i)
        {
            float expectedL = 0.0f, expectedR = 0.0f;

            for (size_t j = 0; j < (size_t) numBands; ++j)
            {
                auto& gain = reference.smoothedGain[j];
                gain = (gain - reference.targetGain[j]) * reference.releaseCoef + reference.targetGain[j];
                const auto level = 1.0f + reference.analogAmount * 0.25f * std::clamp (reference.levelDrift[j], -1.0f, 1.0f);
                const auto yL = (float) reference.leftFilters[j].processSample ((double) dryL[i]);
                const auto yR = (float) reference.rightFilters[j].processSample ((double) dryR[i]);
                expectedL += ((yL * reference.widthGainL[j]) * gain) * level;
                expectedR += ((yR * reference.widthGainR[j]) * gain) * level;
            }

            ASSERT_EQ (sumL[i], expectedL * reference.makeupGain) << numBands << " bands, sample " << i;
            ASSERT_EQ (sumR[i], expectedR * reference.makeupGain) << numBands << " bands, sample " << i;
        }

        EXPECT_EQ (bank.smoothedGain, reference.smoothedGain);
        EXPECT_EQ (bank.leftFilters[(size_t) numBands - 1].ic1eq, reference.leftFilters[(size_t) numBands - 1].ic1eq);
    }
}

TEST (FilterBank, EveryCodePathSoundsLikeTheBaseline)
{
    EXPECT_EQ (preparedBank (48000.0, 3.0, 1.0f).getCodePath(),
               FilterBank::cpuHasAvx2() ? FilterBank::CodePath::avx2 : FilterBank::CodePath::baseline);

    if (! FilterBank::cpuHasAvx2())
        GTEST_SKIP() << "this CPU runs the baseline build only";

    // A resonant bank with moving gains and levels, through two seconds of noise in calls of uneven
    // length: the fused build may differ from the baseline only far below what the output can show.
    for (int numBands : { 64, 12 })
    {
        auto baseline = preparedBank (48000.0, 18.0, 0.3f);
        baseline.prepare (48000.0, numBands);
        baseline.setQ (18.0);
        baseline.setWidth (0.3f);
        baseline.reset();
        baseline.analogAmount = 0.8f;
        auto fused = baseline;
        baseline.setCodePath (FilterBank::CodePath::baseline);
        fused.setCodePath (FilterBank::CodePath::avx2);

        juce::Random random (numBands);
        float largest = 0.0f, peak = 0.0f;

        for (int call = 0; call < 3000; ++call)
        {
            const auto n = 1 + random.nextInt (32);
            float dryL[32], dryR[32], sums[4][32];

            for (int i = 0; i < n; ++i)
            {
                dryL[i] = random.nextFloat() - 0.5f;
                dryR[i] = random.nextFloat() - 0.5f;
            }

            for (size_t j = 0; j < 64; ++j)
            {
                baseline.targetGain[j] = fused.targetGain[j] = random.nextFloat();
                baseline.levelDrift[j] = fused.levelDrift[j] = random.nextFloat() * 2.0f - 1.0f;
            }

            baseline.process (dryL, dryR, sums[0], sums[1], n);
            fused.process (dryL, dryR, sums[2], sums[3], n);

            for (int i = 0; i < n; ++i)
                for (int channel : { 0, 1 })
                {
                    largest = std::max (largest, std::abs (sums[channel][i] - sums[channel + 2][i]));
                    peak = std::max (peak, std::abs (sums[channel][i]));
                }
        }

        EXPECT_GT (peak, 0.1f);
        EXPECT_LT (largest, 1.0e-6f * peak) << numBands << " bands";
    }
}

TEST (FilterBank, ResetOpensEveryBandAndClearsTheFilters)
{
    auto bank = preparedBank (44100.0, 4.5, 1.0f);
    bank.targetGain.fill (0.25f);

    const float silence[32] {}, impulse[32] { 1.0f };
    float left[32], right[32];
    bank.process (impulse, impulse, left, right, 32);
    bank.process (silence, silence, left, right, 32);
    EXPECT_NE (left[31], 0.0f);

    bank.reset();

    for (size_t j = 0; j < 64; ++j)
    {
        EXPECT_EQ (bank.smoothedGain[j], 1.0f);
        EXPECT_EQ (bank.targetGain[j], 1.0f);
        EXPECT_EQ (bank.leftFilters[j].ic1eq, 0.0);
        EXPECT_EQ (bank.rightFilters[j].ic2eq, 0.0);
    }

    bank.process (silence, silence, left, right, 32);
    EXPECT_EQ (left[31], 0.0f);
}

TEST (FilterBank, WidthOneSplitsEvenAndOddBandsBetweenTheChannels)
{
    // An impulse on the left only: at full width the right output hears only the odd bands of the
    // right input, which is silent, so it stays silent.
    auto bank = preparedBank (44100.0, 4.5, 1.0f);
    const float silence[32] {}, impulse[32] { 1.0f };
    float left[32], right[32];

    bank.process (impulse, silence, left, right, 32);

    EXPECT_NE (left[5], 0.0f);
    for (float sample : right)
        EXPECT_EQ (sample, 0.0f);
}
} // namespace
