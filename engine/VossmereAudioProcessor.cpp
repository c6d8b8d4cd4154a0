#include "engine/VossmereAudioProcessor.h"

#include "editor/VossmereAudioProcessorEditor.h"
#include "engine/Parameters.h"
#include "engine/StateChunk.h"
#include "engine/VectorMath.h"

#include <cmath>

VossmereAudioProcessor::VossmereAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetManager (apvts),
      parameters (apvts)
{
    for (auto& level : bandLevels)
        level.store (1.0f);

    const float initialWaveParams[] { 1.5f, 0.3f, 0.0f, 0.0f, 1.0f, 0.5f };

    for (size_t i = 0; i < displayWaveParams.size(); ++i)
        displayWaveParams[i].store (initialWaveParams[i]);
}

const juce::String VossmereAudioProcessor::getName() const { return "Vossmere"; }

void VossmereAudioProcessor::releaseResources() {}

// Hosts stop calling a plug-in once its input is silent and its tail is over, so the tail is the
// longest ring-out that any setting gives; it is fixed, as JUCE 7 has no way to tell the host that
// it changed. The lowest band rings longest, at the highest resonance and detuned down by the drift's
// 0.12 octave: a band-pass of centre f and quality Q falls by pi f / Q nepers a second. After the
// input stops the wave may still open a band by the whole depth, the area gain may lift it by its
// top value and the drift's level by 25 %, so the tail lasts until that band has fallen 100 dB more
// than all of these together.
double VossmereAudioProcessor::getTailLengthSeconds() const
{
    const auto lowestHz = bandCentreFrequency (0, kNumBands) * std::exp2 (-0.12);
    const auto highestQ = (double) apvts.getParameterRange ("resonance").end;
    const auto riseDb = (double) apvts.getParameterRange ("depth").end
                      + (double) apvts.getParameterRange ("areaGain").end
                      + juce::Decibels::gainToDecibels (1.25 / 0.75);
    const auto nepers = (100.0 + riseDb) / 20.0 * std::log (10.0);
    return nepers * highestQ / (juce::MathConstants<double>::pi * lowestHz);
}

bool VossmereAudioProcessor::acceptsMidi() const { return false; }
bool VossmereAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* VossmereAudioProcessor::createEditor()
{
    return new VossmereAudioProcessorEditor (*this);
}

bool VossmereAudioProcessor::hasEditor() const { return true; }

int VossmereAudioProcessor::getNumPrograms() { return 1; }
int VossmereAudioProcessor::getCurrentProgram() { return 0; }
void VossmereAudioProcessor::setCurrentProgram (int) {}
// Hosts list the one program by name and some refuse a blank one. It names what a new instance
// starts with, as the preset bar does, and stays fixed whatever is loaded later.
const juce::String VossmereAudioProcessor::getProgramName (int) { return "Init"; }
void VossmereAudioProcessor::changeProgramName (int, const juce::String&) {}

bool VossmereAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input == juce::AudioChannelSet::stereo() || input == juce::AudioChannelSet::mono();
}

// The preset manager reads and writes the preset name in the tree on the message thread, while the
// host may save or restore from another: both sides hold its state lock, for the copy or the swap only.
void VossmereAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state;
    {
        const juce::ScopedLock lock (presetManager.getStateLock());
        state = apvts.copyState();
    }

    writeStateChunk (state, destData);
}

void VossmereAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool VossmereAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    auto restored = readStateChunk (data, sizeInBytes, apvts);

    if (! restored)
        return false;

    const juce::ScopedLock lock (presetManager.getStateLock());
    apvts.replaceState (*restored);
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VossmereAudioProcessor();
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

// juce::Decibels::decibelsToGain for a whole set of bands, in place: 10^(dB/20) above -100 dB, else
// 0, with the same float step dB × 0.05, the power taken two bands at a time in vector lanes. The
// float results are the correctly rounded ones but about once in 10^4, and differ from powf's in a
// rare last bit.
void decibelsToGains (float* values, int count) noexcept
{
    constexpr double log2Of10 = 3.321928094887362;
    alignas (16) double powers[BandWave::kMaxBands];

    for (int j = 0; j < count; ++j)
        powers[j] = std::min (std::max ((double) (values[j] * 0.05f) * log2Of10, -1000.0), 1000.0);

    for (int j = 0; j < count; j += 2)
    {
        Doubles2 lanes;
        vectormath::load (lanes, powers + j);
        vectormath::store (powers + j, vectormath::exp2InRange<9> (lanes));
    }

    for (int j = 0; j < count; ++j)
        values[j] = values[j] > -100.0f ? (float) powers[j] : 0.0f;
}

// The soft ceiling, tanh (drive × x) / drive, over both channels of a sub-block in place; tanh two
// samples at a time in vector lanes.
void saturate (float* left, float* right, int count, float drive) noexcept
{
    alignas (16) double values[2 * maxSubBlockSize];
    const auto lanes = 2 * count;

    for (int i = 0; i < count; ++i)
    {
        values[i] = (double) (drive * left[i]);
        values[count + i] = (double) (drive * right[i]);
    }

    for (int i = 0; i < lanes; i += 2)
    {
        Doubles2 x;
        vectormath::load (x, values + i);
        vectormath::store (values + i, vectormath::tanh (x));
    }

    for (int i = 0; i < count; ++i)
    {
        left[i] = (float) values[i] / drive;
        right[i] = (float) values[count + i] / drive;
    }
}
} // namespace

void VossmereAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;

    filterBank.prepare (sampleRate, kNumBands);
    bandZone.reset();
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

    bypassFade.prepare (sampleRate);
}

void VossmereAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Back from a full bypass, the filters still hold the ring of the audio from before it.
    if (bypassFade.isFullyBypassed())
        filterBank.clearStates();

    bypassFade.process (buffer, getTotalNumInputChannels(), false, [this] (auto& part) { processEngine (part); });
}

void VossmereAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassFade.process (buffer, getTotalNumInputChannels(), true, [this] (auto& part) { processEngine (part); });
}

// Runs on the audio thread: nothing here allocates, locks or waits. The JUCE calls on this path
// (play head position, buffer pointers, smoothers, decibel conversion) are lock-free.
void VossmereAudioProcessor::processEngine (juce::AudioBuffer<float>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples == 0 || buffer.getNumChannels() < 2)
        return;

    if (getTotalNumInputChannels() == 1)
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

    if (auto* hostPlayHead = getPlayHead())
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

WaveParams VossmereAudioProcessor::modulateWave (const WaveParams& base, double dt) noexcept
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

void VossmereAudioProcessor::processSamples (float* left, float* right, int numSamples,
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

    // Unity gain for small signals, a soft ceiling at ±1 / drive.
    if (filterBank.analogAmount > 0.0001f)
    {
        const auto drive = 1.0f + 2.5f * filterBank.analogAmount;
        saturate (sumL.data(), sumR.data(), numSamples, drive);
    }

    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        const auto wetL = sumL[i];
        const auto wetR = sumR[i];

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

void VossmereAudioProcessor::updateBandTargets (const WaveParams& params, float depth) noexcept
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

    // Each band's wave value, then the attenuation it asks for in dB, then that as a gain.
    float waveGain[kNumBands];
    bandWave.evaluate (waveShape, bands, waveGain);

    for (int j = 0; j < bands; ++j)
        waveGain[j] = (1.0f - waveGain[j]) * (-depth);

    decibelsToGains (waveGain, bands);

    const auto* zoneWeight = bandZone.weights (lo, hi, slope, filterBank.centreHz.data(), bands);

    for (int j = 0; j < bands; ++j)
        filterBank.targetGain[(size_t) j] = (areaLin - waveGain[j]) * zoneWeight[j] + waveGain[j];

    for (int j = 0; j < bands; ++j)
        bandLevels[(size_t) j].store (filterBank.targetGain[(size_t) j], std::memory_order_relaxed);

    displayBandCount.store (bands, std::memory_order_relaxed);
}
