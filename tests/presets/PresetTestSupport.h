#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

#include "engine/VossmereAudioProcessor.h"
#include "tests/support/ScopedHome.h"

// Records what a host would see of parameter changes, in order.
struct HostRecorder : juce::AudioProcessorListener
{
    enum class Kind { begin, value, end };

    struct Event
    {
        Kind kind;
        int index;

        bool operator== (const Event& other) const { return kind == other.kind && index == other.index; }
    };

    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ({ Kind::value, index });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Kind::begin, index });
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ Kind::end, index });
    }

    // The events of one complete gesture per parameter index, in the given order.
    static std::vector<Event> gesturesFor (const std::vector<int>& indexes)
    {
        std::vector<Event> result;

        for (auto index : indexes)
            result.insert (result.end(), { { Kind::begin, index }, { Kind::value, index }, { Kind::end, index } });

        return result;
    }

    juce::AudioProcessor& processor;
    std::vector<Event> events;
};

inline juce::RangedAudioParameter& parameter (VossmereAudioProcessor& processor, juce::StringRef id)
{
    return *processor.apvts.getParameter (id);
}

// A parameter's plain value, in its own unit.
inline float plainValue (VossmereAudioProcessor& processor, juce::StringRef id)
{
    auto& p = parameter (processor, id);
    return p.convertFrom0to1 (p.getValue());
}

inline void setPlainValue (VossmereAudioProcessor& processor, juce::StringRef id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

// The value a parameter takes when set to a plain value: clamped and snapped to its steps.
inline float snapped (VossmereAudioProcessor& processor, juce::StringRef id, float value)
{
    auto& p = parameter (processor, id);
    return p.convertFrom0to1 (p.convertTo0to1 (value));
}

inline float defaultValue (VossmereAudioProcessor& processor, juce::StringRef id)
{
    auto& p = parameter (processor, id);
    return p.convertFrom0to1 (p.getDefaultValue());
}

inline juce::StringArray parameterIDs (VossmereAudioProcessor& processor)
{
    juce::StringArray ids;

    for (auto* p : processor.getParameters())
        ids.add (dynamic_cast<juce::RangedAudioParameter&> (*p).paramID);

    return ids;
}

// Every parameter's plain value, in host order.
inline std::vector<float> allValues (VossmereAudioProcessor& processor)
{
    std::vector<float> values;

    for (const auto& id : parameterIDs (processor))
        values.push_back (plainValue (processor, id));

    return values;
}

// Moves every parameter away from its default (and from every factory value) so that a preset's
// reset and its untouched parameters show.
inline void scrambleAll (VossmereAudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.93f : 0.07f);
}

// Runs a step that must return at once (one that might read a FIFO or a device) on a thread of its
// own and stops the whole process when it has not returned within ten seconds: a blocked thread
// cannot be joined, and a hang must fail the run rather than stall it.
template <typename Function>
void returnsAtOnce (const juce::String& what, Function&& step)
{
    auto done = std::async (std::launch::async, std::forward<Function> (step));

    if (done.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        std::fprintf (stderr, "%s has not returned after ten seconds; stopping.\n", what.toRawUTF8());
        std::abort();
    }

    done.get();
}
