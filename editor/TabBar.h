#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A row of equally wide text tabs with a glowing bar that slides under the selected one. The owner
// drives the slide by calling animate() from its own timer.
class TabBar : public juce::Component
{
public:
    explicit TabBar (juce::StringArray tabNames);
    ~TabBar() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // One step of the indicator's slide towards the selected tab.
    void animate();

    int getHoverTab() const noexcept { return hoverTab; }
    float getIndicatorPosition() const noexcept { return indicatorPosition; }

    std::function<void (int)> onChange;
    int currentTab = 0; // written only by clicks on the bar

private:
    float tabWidth() const noexcept { return (float) getWidth() / (float) tabNames.size(); }

    juce::StringArray tabNames;
    int hoverTab = -1;
    float indicatorPosition = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabBar)
};
