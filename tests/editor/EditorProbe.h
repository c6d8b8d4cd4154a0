#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/AboutPanel.h"
#include "editor/InfoButton.h"
#include "editor/Knob.h"
#include "editor/LiquidMeter.h"
#include "editor/Palette.h"
#include "editor/PillToggle.h"
#include "editor/PresetBar.h"
#include "editor/TabBar.h"
#include "editor/WaveDisplay.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Helpers for driving editor components without a window: synthetic mouse events, and a short
// description of each child so that tests can compare the whole child list as one table.
namespace probe
{
inline juce::MouseEvent mouseAt (juce::Component& target, float x, float y, int clicks = 1,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                 juce::Point<float> downAt = { -1.0f, -1.0f })
{
    const auto now = juce::Time::getCurrentTime();
    const auto down = downAt.x < 0.0f ? juce::Point<float> (x, y) : downAt;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target,
                             now, down, now, clicks, false);
}

inline juce::String describe (juce::Component& c)
{
    if (auto* knob = dynamic_cast<Knob*> (&c))
        return "Knob " + knob->label.getText();
    if (auto* toggle = dynamic_cast<PillToggle*> (&c))
        return "PillToggle " + toggle->getButtonText();
    if (dynamic_cast<TabBar*> (&c) != nullptr)
        return "TabBar";
    if (dynamic_cast<WaveDisplay*> (&c) != nullptr)
        return "WaveDisplay";
    if (dynamic_cast<InfoButton*> (&c) != nullptr)
        return "InfoButton";
    if (dynamic_cast<PresetBar*> (&c) != nullptr)
        return "PresetBar";
    if (dynamic_cast<AboutPanel*> (&c) != nullptr)
        return "AboutPanel";
    if (dynamic_cast<LiquidMeter*> (&c) != nullptr)
        return "LiquidMeter";
    if (dynamic_cast<juce::ComboBox*> (&c) != nullptr)
        return "ComboBox";
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return "Label " + label->getText();
    if (dynamic_cast<juce::TooltipWindow*> (&c) != nullptr)
        return "TooltipWindow";
    return "?";
}

// The editor's children in z-order (back to front), without the tooltip window.
inline std::vector<juce::Component*> widgets (juce::Component& editor)
{
    std::vector<juce::Component*> result;

    for (auto* child : editor.getChildren())
        if (dynamic_cast<juce::TooltipWindow*> (child) == nullptr)
            result.push_back (child);

    return result;
}

template <typename Type>
Type* findWidget (juce::Component& editor, const juce::String& description, int occurrence = 0)
{
    for (auto* child : widgets (editor))
        if (describe (*child) == description && occurrence-- == 0)
            return dynamic_cast<Type*> (child);

    return nullptr;
}

inline void clickTab (juce::Component& editor, int tab)
{
    if (auto* bar = findWidget<TabBar> (editor, "TabBar"))
        bar->mouseDown (mouseAt (*bar, ((float) tab + 0.5f) * (float) bar->getWidth() / 3.0f, 10.0f));
}

// Holds the animation clock at chosen times while it lives, so that frames can be drawn and compared
// for exact moments.
struct PinnedClock
{
    explicit PinnedClock (float seconds) { pinAnimationClock (seconds); }
    ~PinnedClock() { pinAnimationClock (-1.0f); }

    void set (float seconds) { pinAnimationClock (seconds); }

    JUCE_DECLARE_NON_COPYABLE (PinnedClock)
};

// Delivers everything posted so far (and what that posts in turn, up to a marker posted now).
inline void runPendingMessages()
{
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });

    for (int i = 0; i < 1000 && ! reached; ++i)
        juce::dispatchNextMessageOnSystemQueue (true);
}

inline juce::Image paint (juce::Component& component, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

// Paints only `area` (in the component's pixels), as a window repaints part of itself: into an
// image of that part alone, whose top left is the area's.
inline juce::Image paintArea (juce::Component& component, juce::Rectangle<int> area, float scale = 1.0f)
{
    const auto device = (area.toFloat() * scale).getSmallestIntegerContainer();
    juce::Image image (juce::Image::ARGB, device.getWidth(), device.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setOrigin (-device.getPosition());
    g.reduceClipRegion (device);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace probe
