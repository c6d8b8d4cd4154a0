/*
 * Drives a VossmereAudioProcessor through a small Engine wrapper. The wrapper sets parameters
 * through their objects, prepares the processor lazily before the first block, and returns a
 * processed copy of each input. The tests pin down how a block is cut into 32-sample sub-blocks
 * and how the wave phase follows the host or runs free, is frozen or resets. They also cover the
 * gain and mix ramps and the dry/wet blend, along with mono input, degenerate buffers and meter
 * decay. Further tests check how the zone, depth, modulators and analog threshold shape the band
 * targets published after a block.
 */
#include <gtest/gtest.h>

#include "engine/VossmereAudioProcessor.h"
#include "tests/support/FakePlayHead.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace
{
// One processor fed by the host's rules, with its parameters set through their objects. Like a host
// that restores a state before it starts playing, it prepares the processor just before the first
// block, so that the values set until then need no ramp.
struct Engine
{
    // Attaches the fake play head before any block so processBlock can query it. Passing false for
    // prepareBeforeFirstBlock leaves preparation to the test, either to call prepareToPlay itself
    // or to run a block unprepared.
    explicit Engine (double rate = 48000.0, bool prepareBeforeFirstBlock = true)
        : sampleRate (rate), prepareOnFirstBlock (prepareBeforeFirstBlock)
    {
        processor.setPlayHead (&host);
    }

    // Returns the engine so that calls can be chained; the value is in the parameter's own units,
    // such as dB or Hz.
    Engine& set (const char* id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        return *this;
    }

    // Writes the value the audio thread reads directly, for values outside a parameter's range.
    Engine& setRaw (const char* id, float value)
    {
        // The store bypasses the parameter object, so neither its range nor its normalisation
        // alters the value, and no host notification is sent.
        processor.apvts.getRawParameterValue (id)->store (value);
        return *this;
    }

    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input)
    {
        // std::exchange returns the old flag and clears it. prepareToPlay therefore runs on the
        // first call only, with a maximum block size of 512.
        if (std::exchange (prepareOnFirstBlock, false))
            processor.prepareToPlay (sampleRate, 512);

        // Processing a copy leaves the caller's input intact, so one buffer can be fed to several
        // engines.
        auto buffer = input;
        processor.processBlock (buffer, midi);
        return buffer;
    }

    juce::AudioBuffer<float> process (int numSamples, float value = 0.0f)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);
        return process (buffer);
    }

    // Copies the atomic band levels into a plain vector so results can be compared with ==.
    std::vector<float> bandLevels() const
    {
        std::vector<float> levels;
        for (const auto& level : processor.bandLevels)
            levels.push_back (level.load());
        return levels;
    }

    double sampleRate;
    bool prepareOnFirstBlock;
    VossmereAudioProcessor processor;
    FakePlayHead host;
    juce::MidiBuffer midi;
};

// Samples lie in [-0.5, 0.5), and the same seed always yields the same buffer, so separate engines
// get identical input.
juce::AudioBuffer<float> noise (int numSamples, int seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, random.nextFloat() - 0.5f);

    return buffer;
}

// Copies length samples of each channel, starting at start, into a new buffer that begins at 0.
juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    juce::AudioBuffer<float> part (buffer.getNumChannels(), length);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        part.copyFrom (channel, 0, buffer, channel, start, length);
    return part;
}

// Compares exactly, checking the lengths first. The channels argument lets a one-channel buffer be
// compared.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels = 2)
{
    if (a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (channel, i) != b.getSample (channel, i))
                return false;

    return true;
}

// Everything that moves within a block switched on, so that the sub-block cadence shows in the output.
void busy (Engine& engine)
{
    // Drift, a nonzero rate, ripple, scan and a narrow zone make every sub-block's band targets
    // different from the last.
    engine.set ("analog", 1.0f).set ("rate", 3.0f).set ("ripple", 0.8f).set ("scan", 0.3f);
    engine.set ("areaLow", 300.0f).set ("areaHigh", 3000.0f).set ("areaGain", -20.0f);

    for (const char* prefix : { "mod1", "mod2", "mod3" })
    {
        const juce::String id (prefix);
        engine.set ((id + "Shape").toRawUTF8(), 4.0f).set ((id + "Rate").toRawUTF8(), 10.0f);
        engine.set ((id + "Depth").toRawUTF8(), 1.0f);
    }
}

// Pieces of 32, 32, 32 and 4 samples end on the same sub-block boundaries as one 100-sample block,
// so every sample matches. Halves of 50 split into 32 + 18 twice, so the boundaries move and the
// output differs. The wave phase and drift timer must also end equal.
TEST (BlockProcessing, OneHundredSamplesRunAsThreeSubBlocksOfThirtyTwoAndOneOfFour)
{
    const auto input = noise (100);
    Engine whole, inPieces, inHalves;

    for (auto* engine : { &whole, &inPieces, &inHalves })
        busy (*engine);

    const auto wholeOutput = whole.process (input);

    juce::AudioBuffer<float> piecesOutput (2, 100), halvesOutput (2, 100);
    int start = 0;

    for (int length : { 32, 32, 32, 4 })
    {
        const auto part = inPieces.process (slice (input, start, length));
        for (int channel = 0; channel < 2; ++channel)
            piecesOutput.copyFrom (channel, start, part, channel, 0, length);
        start += length;
    }

    for (int half = 0; half < 2; ++half)
    {
        const auto part = inHalves.process (slice (input, half * 50, 50));
        for (int channel = 0; channel < 2; ++channel)
            halvesOutput.copyFrom (channel, half * 50, part, channel, 0, 50);
    }

    EXPECT_TRUE (sameSamples (wholeOutput, piecesOutput));
    EXPECT_FALSE (sameSamples (wholeOutput, halvesOutput));
    EXPECT_EQ (whole.processor.getWavePhase(), inPieces.processor.getWavePhase());
    EXPECT_EQ (whole.processor.getFilterBank().driftTimer, inPieces.processor.getFilterBank().driftTimer);
}

TEST (BlockProcessing, SyncLockedPhaseFollowsTheHostPosition)
{
    // 120 beats per minute at quarter note 10, "2 bars" (8 beats per cycle), 48 kHz. Each sub-block's
    // phase is the position of its first sample: the last published phase of a block names the start
    // of its last sub-block (0 for 32 samples, 32 for 50, 96 for 100).
    struct Case
    {
        int numSamples;
        double lastStartSeconds;
    };

    // Last sub-block starts: 0 s for 32 samples, 32/48000 s for 50, and 96/48000 = 0.002 s for
    // 100.
    const Case cases[] { { 32, 0.0 }, { 50, 32.0 / 48000.0 }, { 100, 0.002 } };

    for (bool reverse : { false, true })
    {
        for (const auto& c : cases)
        {
            Engine engine;
            engine.set ("sync", 1.0f).set ("syncDiv", 5.0f).set ("reverse", reverse ? 1.0f : 0.0f);
            engine.host.play (120.0, 10.0);
            engine.process (c.numSamples);

            // At 120 bpm the quarter-note position advances by 2 per second. For 100 samples this
            // gives (10 + 0.002 * 2) / 8 = 1.2505, negated when reversed. The locked phase is
            // therefore not wrapped into 0 to 1.
            const auto expected = (reverse ? -1.0 : 1.0) * (10.0 + c.lastStartSeconds * 2.0) / 8.0;
            EXPECT_DOUBLE_EQ (engine.processor.displayPhase.load(), expected) << c.numSamples << " " << reverse;
            EXPECT_EQ (engine.processor.getWavePhase(), engine.processor.displayPhase.load());
        }
    }

    Engine first;
    first.set ("sync", 1.0f).set ("syncDiv", 5.0f);
    first.host.play (120.0, 10.0);
    first.process (32);
    // Starting at quarter 10 with one 32-sample block gives exactly 10 / 8 = 1.25, so exact
    // equality holds.
    EXPECT_EQ (first.processor.displayPhase.load(), 1.25);
}

// With a tempo, the rate is bpm / 60 over the 4 beats of one bar: 90 / 60 / 4 = 0.375. The cases
// without a tempo expect 0.5. With sync off, the expected rate is the rate parameter, read back as
// a float.
TEST (BlockProcessing, FreeRunningRates)
{
    // 0.1 s at 48 kHz in blocks of 480: the phase ends at a tenth of the rate in cycles per second.
    struct Case
    {
        const char* name;
        bool sync;
        std::function<void (FakePlayHead&)> host;
        double cyclesPerSecond;
    };

    const Case cases[] {
        { "stopped host at 90 bpm, 1 bar", true, [] (FakePlayHead& h) { h.play (90.0, 3.0); h.position->setIsPlaying (false); }, 0.375 },
        { "position without a tempo", true, [] (FakePlayHead& h) { h.play (90.0, 3.0); h.position->setBpm ({}); h.position->setIsPlaying (false); }, 0.5 },
        { "playing without a position in quarter notes", true, [] (FakePlayHead& h) { h.play (90.0, 3.0); h.position->setPpqPosition ({}); }, 0.375 },
        { "no position", true, [] (FakePlayHead&) {}, 0.5 },
        { "sync off", false, [] (FakePlayHead& h) { h.play (90.0, 3.0); }, (double) 0.3f },
    };

    for (const auto& c : cases)
    {
        for (double direction : { 1.0, -1.0 })
        {
            Engine engine;
            engine.set ("sync", c.sync ? 1.0f : 0.0f).set ("syncDiv", 4.0f).set ("rate", 0.3f);
            engine.set ("reverse", direction < 0.0 ? 1.0f : 0.0f);
            c.host (engine.host);

            for (int block = 0; block < 10; ++block)
                engine.process (480);

            // Free-running phase is wrapped into [0, 1), so a reversed 0.0375 cycles expects 1 −
            // 0.0375 = 0.9625.
            const auto cycles = direction * c.cyclesPerSecond * 0.1;
            EXPECT_NEAR (engine.processor.getWavePhase(), cycles - std::floor (cycles), 1.0e-12) << c.name;
        }
    }

    // At rate 0 the phase stays at 0. displayWaveParams[3] still reports the 0.3 offset, because
    // the offset is published as a wave input, not added to the phase.
    Engine still;
    still.set ("rate", 0.0f).set ("offset", 0.3f);
    still.process (4800);
    EXPECT_EQ (still.processor.displayPhase.load(), 0.0);
    EXPECT_EQ (still.processor.displayWaveParams[3].load(), 0.3f);
}

TEST (BlockProcessing, LeavingTheLockWrapsTheLastLockedPhase)
{
    Engine engine;
    engine.set ("sync", 1.0f).set ("syncDiv", 5.0f);
    engine.host.play (120.0, 10.0);
    engine.process (32);
    ASSERT_EQ (engine.processor.getWavePhase(), 1.25);

    engine.host.position->setIsPlaying (false);
    engine.process (32);

    // Once the transport stops, the wave runs free from the last locked phase, 1.25, at the synced
    // rate of 120 / 60 / 8 = 0.25 cycles per second for 32 samples. The result is then wrapped by
    // subtracting 1.
    const auto expected = 1.25 + (120.0 / 60.0 / 8.0) * (32.0 / 48000.0);
    EXPECT_DOUBLE_EQ (engine.processor.getWavePhase(), expected - 1.0);
}

// While frozen, the wave phase holds even though the host jumps from quarter 1 to 5. The modulator
// phase still advances, and a band's smoothed gain still moves toward the new depth of 60.
TEST (BlockProcessing, FreezeHoldsTheWaveWhileEverythingElseMoves)
{
    for (bool locked : { false, true })
    {
        Engine engine;
        engine.set ("rate", 2.0f).set ("sync", locked ? 1.0f : 0.0f).set ("mod1Depth", 1.0f);
        engine.host.play (120.0, 1.0);
        engine.process (512);
        engine.set ("freeze", 1.0f).set ("depth", 60.0f);

        const auto phase = engine.processor.getWavePhase();
        const auto modulatorPhase = engine.processor.getModulators()[0].phase;
        const auto gain = engine.processor.getFilterBank().smoothedGain[10];
        engine.host.play (120.0, 5.0);
        engine.process (512);

        EXPECT_EQ (engine.processor.getWavePhase(), phase) << locked;
        EXPECT_NE (engine.processor.getModulators()[0].phase, modulatorPhase) << locked;
        EXPECT_NE (engine.processor.getFilterBank().smoothedGain[10], gain) << locked;
    }
}

TEST (BlockProcessing, ReleaseSetsTheGlideCoefficient)
{
    Engine engine;
    engine.set ("release", 60.0f).process (16);
    // 60 ms at 48 kHz is 2880 samples, so the per-sample glide coefficient is exp(−1/2880).
    EXPECT_EQ (engine.processor.getFilterBank().releaseCoef, (float) std::exp (-1.0 / 2880.0));

    // Below 1 ms (outside the parameter's range, but the engine does not rely on that) acts as 1 ms.
    engine.setRaw ("release", 0.5f).process (16);
    // 0.5 ms is raised to 1 ms, which is 48 samples at 48 kHz.
    EXPECT_EQ (engine.processor.getFilterBank().releaseCoef, (float) std::exp (-1.0 / 48.0));
}

TEST (BlockProcessing, GainAndMixChangesRampOverTwentyMilliseconds)
{
    // 20 ms is 882 samples at 44.1 kHz and 960 at 48 kHz.
    const std::pair<double, int> cases[] { { 44100.0, 882 }, { 48000.0, 960 } };

    for (const auto& [rate, rampLength] : cases)
    {
        // A value set before prepareToPlay is there from the first sample.
        Engine engine (rate, false);
        engine.set ("mix", 0.0f).set ("outGain", -6.0f);
        engine.processor.prepareToPlay (rate, 512);
        const auto start = juce::Decibels::decibelsToGain (-6.0f);
        EXPECT_EQ (engine.process (1, 1.0f).getSample (0, 0), start);

        engine.set ("outGain", 0.0f);
        const auto output = engine.process (rampLength + 10, 1.0f);
        // The ramp is linear and already one step in at its first sample. It reaches exactly 1.0
        // at sample rampLength − 1 and holds there.
        const auto step = (1.0f - start) / (float) rampLength;

        EXPECT_NEAR (output.getSample (0, 0), start + step, 1.0e-6f);
        EXPECT_NEAR (output.getSample (1, rampLength / 2 - 1), start + step * (float) (rampLength / 2), 1.0e-4f);
        EXPECT_LT (output.getSample (0, rampLength - 2), 1.0f) << rate;
        EXPECT_EQ (output.getSample (0, rampLength - 1), 1.0f) << rate;
        EXPECT_EQ (output.getSample (1, rampLength + 9), 1.0f) << rate;
    }
}

TEST (BlockProcessing, MixBlendsTheGainedDrySignalWithTheWetSum)
{
    const auto input = noise (256);

    Engine dry;
    dry.set ("mix", 0.0f).set ("inGain", 6.0f).set ("outGain", -3.0f);
    const auto output = dry.process (input);
    const auto gIn = juce::Decibels::decibelsToGain (6.0f), gOut = juce::Decibels::decibelsToGain (-3.0f);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (output.getSample (channel, i), (gIn * input.getSample (channel, i)) * gOut);

    // The band-passes reject a constant input, so once they have settled the wet sum is silent.
    for (float mix : { 1.0f, 0.5f })
    {
        Engine wet;
        wet.set ("mix", mix);
        // One second of constant input lets the band-passes settle. After that, a constant 1.0 in
        // gives only the dry part, 1 − mix.
        wet.process (48000, 1.0f);
        const auto settled = wet.process (32, 1.0f);
        EXPECT_NEAR (settled.getSample (0, 31), 1.0f - mix, 1.0e-4f) << mix;
        EXPECT_NEAR (settled.getSample (1, 31), 1.0f - mix, 1.0e-4f) << mix;
    }
}

TEST (BlockProcessing, BeforePrepareOnlyTheDryPartComesThrough)
{
    Engine engine (44100.0, false);
    engine.set ("mix", 0.25f).set ("outGain", -6.0f);
    const auto input = noise (64);
    const auto output = engine.process (input);
    const auto gOut = juce::Decibels::decibelsToGain (-6.0f);

    for (int i = 0; i < 64; ++i)
    {
        const auto x = input.getSample (0, i);
        // Unprepared, the wet sum is 0, so the blend gives (0 − x) * 0.25 + x = 0.75x before the
        // output gain. The lerp form is written out so the float result matches exactly.
        EXPECT_EQ (output.getSample (0, i), ((0.0f - x) * 0.25f + x) * gOut);
    }
}

TEST (BlockProcessing, MonoInputFeedsBothChannels)
{
    auto input = noise (300);
    Engine stereo, mono;

    for (auto* engine : { &stereo, &mono })
        engine->set ("width", 0.3f).set ("analog", 0.4f);

    auto monoLayout = mono.processor.getBusesLayout();
    monoLayout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    // With one input channel, channel 1 of the buffer is not an input. The processor must feed
    // channel 0 to both sides, matching a stereo engine given two equal channels.
    ASSERT_TRUE (mono.processor.setBusesLayout (monoLayout));
    ASSERT_EQ (mono.processor.getTotalNumInputChannels(), 1);

    auto duplicated = input;
    duplicated.copyFrom (1, 0, input, 0, 0, 300);

    EXPECT_TRUE (sameSamples (mono.process (input), stereo.process (duplicated)));
}

TEST (BlockProcessing, BuffersWithoutTwoChannelsOrSamplesAreLeftAlone)
{
    Engine engine;
    engine.process (8, 0.5f);
    // A constant 0.5 block sets the input meter to 0.5, which the two blocks below must leave
    // unchanged.
    ASSERT_EQ (engine.processor.inputLevel.load(), 0.5f);

    juce::AudioBuffer<float> single (1, 64);
    single.clear();
    single.setSample (0, 3, 0.7f);
    // A one-channel buffer passes through unchanged, and a two-channel buffer of zero samples must
    // simply return.
    const auto untouched = single;
    engine.processor.processBlock (single, engine.midi);
    EXPECT_TRUE (sameSamples (single, untouched, 1));

    juce::AudioBuffer<float> empty (2, 0);
    engine.processor.processBlock (empty, engine.midi);

    // Neither counted as a block: the meters did not decay.
    EXPECT_EQ (engine.processor.inputLevel.load(), 0.5f);
}

TEST (BlockProcessing, MetersDecayByAFifthPerBlockOfAnyLength)
{
    Engine engine;
    engine.set ("mix", 0.0f);

    auto impulse = noise (64);
    impulse.clear();
    impulse.setSample (1, 17, -1.0f);
    engine.process (impulse);
    // The meters hold the absolute peak, so the −1 impulse reads 1.
    EXPECT_EQ (engine.processor.inputLevel.load(), 1.0f);
    EXPECT_EQ (engine.processor.outputLevel.load(), 1.0f);

    engine.process (7);
    // Each following block multiplies the held level by 0.8 whatever its length: 7 samples give
    // 0.8, and 2048 more give 0.64.
    EXPECT_EQ (engine.processor.inputLevel.load(), 0.8f);
    EXPECT_EQ (engine.processor.outputLevel.load(), 0.8f);

    engine.process (2048);
    EXPECT_EQ (engine.processor.inputLevel.load(), 0.8f * 0.8f);

    // A louder block takes over at once.
    engine.process (16, 0.9f);
    // 0.9 exceeds the decayed 0.64 * 0.8, so the block's peak replaces the level directly.
    EXPECT_EQ (engine.processor.inputLevel.load(), 0.9f);
}

// The band targets of one sub-block at wave phase 0 (frozen), for a given zone.
std::vector<float> targetsForZone (float low, float high, float slope, float depth = 30.0f)
{
    // Freezing at phase 0 and processing exactly 32 samples yields the targets of a single
    // sub-block, with the area gain at −12 dB.
    Engine engine;
    engine.set ("freeze", 1.0f).set ("depth", depth).set ("areaGain", -12.0f);
    engine.set ("areaLow", low).set ("areaHigh", high).set ("areaSlope", slope);
    engine.process (32);
    return engine.bandLevels();
}

TEST (BlockProcessing, TheZoneConfinesTheWave)
{
    const auto centre = [] (size_t j) { return bandCentreFrequency ((int) j, 64); };
    const auto areaLin = juce::Decibels::decibelsToGain (-12.0f);

    // Over the full range every band follows the wave: the default wave at phase 0.
    const auto full = targetsForZone (20.0f, 20000.0f, 0.5f);
    WaveShape wave;
    wave.prepare (0.0, {});

    for (size_t j = 0; j < 64; ++j)
    {
        // Band j samples the wave at j / 63 and maps it to (1 − w) * −30 dB: w = 1 gives gain 1,
        // and w = 0 gives −30 dB.
        const auto w = wave.evaluate ((float) j / 63.0f);
        EXPECT_EQ (full[j], juce::Decibels::decibelsToGain ((1.0f - w) * -30.0f)) << j;
    }

    // The edges may come in either order.
    EXPECT_EQ (targetsForZone (5000.0f, 200.0f, 0.5f), targetsForZone (200.0f, 5000.0f, 0.5f));

    // A hard edge puts every band outside exactly at the zone's gain.
    const auto hard = targetsForZone (200.0f, 5000.0f, 0.0f);
    const auto soft = targetsForZone (200.0f, 5000.0f, 2.0f);

    for (size_t j = 0; j < 64; ++j)
    {
        const auto fc = centre (j);

        if (fc < 200.0 || fc > 5000.0)
        {
            EXPECT_EQ (hard[j], areaLin) << j;

            // A soft edge fades over the slope's octaves, measured from the nearer edge.
            const auto octaves = (float) std::log2 (fc < 200.0 ? 200.0 / fc : fc / 5000.0);
            const auto t = std::min (octaves / 2.0f, 1.0f);
            EXPECT_NEAR (soft[j], full[j] + (areaLin - full[j]) * t, 1.0e-5f) << j;
        }
        else
        {
            EXPECT_EQ (hard[j], full[j]) << j;
            EXPECT_EQ (soft[j], full[j]) << j;
        }
    }
}

TEST (BlockProcessing, DepthZeroOpensEveryBandInsideTheZone)
{
    // At depth 0, (1 − w) * 0 is 0 dB for every wave value, so every band sits at gain 1.
    const auto levels = targetsForZone (20.0f, 20000.0f, 0.5f, 0.0f);

    for (size_t j = 0; j < 64; ++j)
        EXPECT_EQ (levels[j], 1.0f) << j;
}

TEST (BlockProcessing, ModulatorsGiveTheEffectiveWaveInputs)
{
    // Square modulators at 10 Hz and full depth: +1 in the first half of each cycle, -1 in the second.
    struct Case
    {
        float offset, invert, gravity;
        int samples;
        float expectedOffset, expectedInvert, expectedGravity;
    };

    const Case cases[] {
        { 0.9f, 1.0f, 0.5f, 32, 1.4f, 1.0f, 1.0f },     // offset is not clamped; invert and gravity are
        { 0.9f, 1.0f, 0.5f, 3200, 0.4f, 0.0f, 0.0f },   // 66.7 ms: past the half cycle
        { 0.2f, -0.6f, 0.9f, 3200, -0.3f, -1.0f, 0.4f },
    };

    for (const auto& c : cases)
    {
        Engine engine;
        engine.set ("offset", c.offset).set ("invert", c.invert).set ("gravity", c.gravity);
        engine.set ("multiply", 3.0f).set ("ripple", 0.5f).set ("scan", 0.25f);

        for (const char* prefix : { "mod1", "mod2", "mod3" })
        {
            const juce::String id (prefix);
            engine.set ((id + "Shape").toRawUTF8(), 3.0f).set ((id + "Rate").toRawUTF8(), 10.0f);
            engine.set ((id + "Depth").toRawUTF8(), 1.0f);
        }

        engine.process (c.samples);

        // Multiply, ripple and scan are published unchanged at 3, 0.5 and 0.25; only the last
        // three inputs move.
        const float expected[] { 3.0f, 0.5f, 0.25f, c.expectedOffset, c.expectedInvert, c.expectedGravity };
        for (size_t i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ (engine.processor.displayWaveParams[i].load(), expected[i]) << c.samples << " " << i;

        EXPECT_EQ (engine.processor.displayBandCount.load(), 64);
    }

    // At depth 0 the modulators change nothing.
    Engine still;
    still.set ("offset", 0.7f).set ("invert", -0.2f).set ("gravity", 0.1f).set ("mod2Depth", 0.0f);
    still.process (1000);
    const char* const ids[] { "offset", "invert", "gravity" };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (still.processor.displayWaveParams[i + 3].load(), still.processor.apvts.getRawParameterValue (ids[i])->load());
}

TEST (BlockProcessing, AnalogAtItsThresholdIsOff)
{
    const auto input = noise (512);
    Engine off, threshold, on;
    // 0.0001 must match the engine with analog off bit for bit, while 0.0002 must change the
    // output.
    threshold.setRaw ("analog", 0.0001f);
    on.setRaw ("analog", 0.0002f);

    const auto reference = off.process (input);
    EXPECT_TRUE (sameSamples (threshold.process (input), reference));
    EXPECT_FALSE (sameSamples (on.process (input), reference));
}

TEST (BlockProcessing, PrepareRestartsTheWaveButKeepsTheDrift)
{
    Engine engine;
    engine.set ("analog", 1.0f).set ("rate", 1.0f).set ("mod1Depth", 1.0f);
    engine.process (noise (2048));

    const auto walks = engine.processor.getFilterBank().pitchWalk;
    // prepareToPlay resets the wave and modulator phases to 0, the smoothed gains to 1 and the
    // filter state to 0. It keeps driftActive and the pitch walks built up over 2048 samples.
    engine.processor.prepareToPlay (48000.0, 512);

    const auto& bank = engine.processor.getFilterBank();
    EXPECT_EQ (engine.processor.getWavePhase(), 0.0);
    EXPECT_EQ (engine.processor.getModulators()[0].phase, 0.0);
    EXPECT_TRUE (bank.driftActive);
    EXPECT_EQ (bank.pitchWalk, walks);

    for (size_t j = 0; j < 64; ++j)
    {
        EXPECT_EQ (bank.smoothedGain[j], 1.0f);
        EXPECT_EQ (bank.leftFilters[j].ic1eq, 0.0);
    }

    // Q 3 and width 1 until the first block brings the parameters.
    EXPECT_EQ (bank.q, 3.0);
    EXPECT_EQ (bank.width, 1.0f);
}
} // namespace
