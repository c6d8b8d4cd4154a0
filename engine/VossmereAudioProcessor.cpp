#include "engine/VossmereAudioProcessor.h"

#include "editor/VossmereAudioProcessorEditor.h"
#include "engine/Parameters.h"

VossmereAudioProcessor::VossmereAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout()),
      presetManager (apvts)
{
    rateParam = apvts.getRawParameterValue ("rate");
    syncParam = apvts.getRawParameterValue ("sync");
    syncDivParam = apvts.getRawParameterValue ("syncDiv");
    reverseParam = apvts.getRawParameterValue ("reverse");
    freezeParam = apvts.getRawParameterValue ("freeze");
    multiplyParam = apvts.getRawParameterValue ("multiply");
    rippleParam = apvts.getRawParameterValue ("ripple");
    scanParam = apvts.getRawParameterValue ("scan");
    offsetParam = apvts.getRawParameterValue ("offset");
    invertParam = apvts.getRawParameterValue ("invert");
    gravityParam = apvts.getRawParameterValue ("gravity");
    depthParam = apvts.getRawParameterValue ("depth");
    resonanceParam = apvts.getRawParameterValue ("resonance");
    analogParam = apvts.getRawParameterValue ("analog");
    areaLowParam = apvts.getRawParameterValue ("areaLow");
    areaHighParam = apvts.getRawParameterValue ("areaHigh");
    areaGainParam = apvts.getRawParameterValue ("areaGain");
    areaSlopeParam = apvts.getRawParameterValue ("areaSlope");
    releaseParam = apvts.getRawParameterValue ("release");
    widthParam = apvts.getRawParameterValue ("width");
    inGainParam = apvts.getRawParameterValue ("inGain");
    outGainParam = apvts.getRawParameterValue ("outGain");
    mixParam = apvts.getRawParameterValue ("mix");

    for (int m = 0; m < 3; ++m)
    {
        const auto prefix = "mod" + juce::String (m + 1);
        modShapeParams[(size_t) m] = apvts.getRawParameterValue (prefix + "Shape");
        modRateParams[(size_t) m] = apvts.getRawParameterValue (prefix + "Rate");
        modDepthParams[(size_t) m] = apvts.getRawParameterValue (prefix + "Depth");
    }

    for (auto& level : bandLevels)
        level.store (1.0f);

    const float initialWaveParams[] { 1.5f, 0.3f, 0.0f, 0.0f, 1.0f, 0.5f };

    for (size_t i = 0; i < displayWaveParams.size(); ++i)
        displayWaveParams[i].store (initialWaveParams[i]);
}

const juce::String VossmereAudioProcessor::getName() const { return "Vossmere"; }

void VossmereAudioProcessor::releaseResources() {}

double VossmereAudioProcessor::getTailLengthSeconds() const { return 0.0; }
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
const juce::String VossmereAudioProcessor::getProgramName (int) { return {}; }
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

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void VossmereAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);

    // A parameter that the chunk doesn't mention keeps its current value. The parameter state
    // would reset it to its default when it adds the missing child itself.
    for (auto* parameter : getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || restored.getChildWithProperty ("id", ranged->getParameterID()).isValid())
            continue;

        const auto& id = ranged->getParameterID();
        restored.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                          { "value", apvts.getRawParameterValue (id)->load() } }),
                              nullptr);
    }

    const juce::ScopedLock lock (presetManager.getStateLock());
    apvts.replaceState (restored);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VossmereAudioProcessor();
}

void VossmereAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
}

void VossmereAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}
