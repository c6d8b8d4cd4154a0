#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <utility>

// One of JUCE's parameter classes, reading typed text (a host's text field, a value box) with a
// reader of its own. A text that holds no value the reader understands leaves the parameter where it
// is: JUCE's own classes have no way to refuse a text and would land on whatever number they find, or
// on their first choice.
template <typename JuceParameter>
class TextReadingParameter final : public JuceParameter
{
public:
    // The plain value a text stands for, in the parameter's own unit; none when it stands for none.
    using Reader = std::function<std::optional<float> (const juce::String& text)>;

    template <typename... JuceArguments>
    explicit TextReadingParameter (Reader reader, JuceArguments&&... arguments)
        : JuceParameter (std::forward<JuceArguments> (arguments)...), readValue (std::move (reader))
    {
    }

private:
    float getValueForText (const juce::String& text) const override
    {
        if (const auto plainValue = readValue (text))
            return this->convertTo0to1 (*plainValue);

        return static_cast<const juce::AudioProcessorParameter&> (*this).getValue();
    }

    Reader readValue;
};
