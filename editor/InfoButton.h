#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small round "i" at the editor's top right that opens the about panel.
class InfoButton : public juce::Button
{
public:
    explicit InfoButton (const juce::String& productName);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoButton)
};
