#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/PixelLayer.h"

#include <map>
#include <optional>

// The editor's look-and-feel: the palette on JUCE's standard components, and liquid-filled knobs.
// Installed on the editor only, so every child inherits it without touching the host's defaults.
class LiquidLook : public juce::LookAndFeel_V4
{
public:
    LiquidLook();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // Off, knobs draw every part afresh on every paint: the reference the cached drawing is tested
    // against. On by default.
    void setCachedDrawing (bool shouldCache) noexcept { cachedDrawing = shouldCache; }

private:
    // What a knob's still parts depend on; they are drawn again when any of it changes.
    struct KnobKey
    {
        juce::Rectangle<int> area;
        float sliderPos, startAngle, endAngle, scale;
        bool bipolar, hovered;

        bool operator== (const KnobKey&) const noexcept;
    };

    // The shapes a knob's liquid and pointer are filled through, as edge tables in target pixels,
    // right for one transform from the knob's coordinates to the target's pixels. (A window repaints
    // through an image placed at the area it repaints, which moves the knob in the target now and
    // then; the renderer's edge tables are not quite the same when moved, so the shapes are made again.)
    struct KnobShapes
    {
        juce::AffineTransform transform;
        juce::EdgeTable disc, pointerGlow, pointerDot;
    };

    // A knob's parts under and over its moving liquid, and the shapes of its moving parts.
    struct KnobLayers
    {
        KnobKey key {};
        PixelLayer under, over;
        std::optional<KnobShapes> shapes;
    };

    struct KnobDrawing;

    // Makes the knob's shapes for g's transform unless they are made already; false when they cannot
    // give the pixels drawWithin gives there.
    static bool prepareShapes (KnobLayers& layers, const KnobDrawing& knob, const juce::AffineTransform& toTarget);

    // By slider. A slider that goes leaves its entry behind; another one at the same address finds
    // a key that only matches when the layers are right for it too.
    std::map<const juce::Slider*, KnobLayers> knobLayers;
    bool cachedDrawing = true;
};
