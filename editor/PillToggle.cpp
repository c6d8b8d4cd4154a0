/*
 * Provides a pill-shaped button that flips its own toggle state when clicked, kept in step with a
 * bool parameter by a button attachment. paintButton draws the pill from the toggle state and the
 * hover and press flags: a glow and gradient when on, a faint fill when off, then an outline, an
 * icon and a caption. drawIcon picks a clock, a circular arrow or a six-spoke flake from the index
 * given at construction.
 */
#include "editor/PillToggle.h"

#include "editor/Palette.h"

PillToggle::PillToggle (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID,
                        const juce::String& labelText, int icon)
    : juce::Button (labelText), iconIndex (icon)
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Created only after the button is set to toggle on click, and owned by the button, so it is
    // destroyed along with it.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, parameterID, *this);
}

PillToggle::~PillToggle() = default;

void PillToggle::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool on = getToggleState();
    // A 2 px margin on each side; tiny sizes clamp to an empty pill rather than a negative one.
    const auto w = (float) juce::jmax (getWidth() - 4, 0);
    const auto h = (float) juce::jmax (getHeight() - 4, 0);
    const juce::Rectangle<float> pill (2.0f, 2.0f, w, h);
    const auto rad = h * 0.5f;

    if (on)
    {
        g.setColour (kAccent.withAlpha ((juce::uint8) 36));
        // The glow grows its radius by the same 1.5 px, so its ends stay fully round around the
        // pill.
        g.fillRoundedRectangle (pill.expanded (1.5f), rad + 1.5f);
        g.setGradientFill (juce::ColourGradient (kAccent.withAlpha ((juce::uint8) 97), 2.0f, 2.0f,
                                                 kTealDeep.withAlpha ((juce::uint8) 64), 2.0f, h + 2.0f, false));
    }
    else
    {
        g.setColour (kWhite.withAlpha (shouldDrawButtonAsHighlighted ? 0.08f : 0.04f));
    }

    g.fillRoundedRectangle (pill, rad);

    g.setColour (on ? kAccent.withAlpha ((juce::uint8) 230) : kWhite.withAlpha ((juce::uint8) 31));
    g.drawRoundedRectangle (pill, rad, shouldDrawButtonAsDown ? 1.6f : 1.0f);

    g.setColour (on ? kWhite : kMuted);
    // The pill starts at y 2, so rad + 2 is its vertical centre. For example, h = 20 puts the icon
    // at (15, 12).
    drawIcon (g, rad + 5.0f, rad + 2.0f);

    g.setFont (makeFont (9.5f, true, 0.1f));
    g.setColour (on ? kWhite : kText.withAlpha ((juce::uint8) 191));
    // The caption starts just past the icon area at h + 4 and ends 6 px inside the pill's right
    // edge at w + 2. For example, w = 96 and h = 20 give a width of 68, spanning 24 to 92.
    const auto captionWidth = juce::jmax (juce::jmax (w + 2.0f - (h + 4.0f), 0.0f) - 6.0f, 0.0f);
    g.drawText (getButtonText(), juce::Rectangle<float> (h + 4.0f, 2.0f, captionWidth, h),
                juce::Justification::centred, false);
}

void PillToggle::drawIcon (juce::Graphics& g, float icx, float icy) const
{
    const juce::PathStrokeType stroke (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (iconIndex == 0)
    {
        g.drawEllipse (icx - 4.0f, icy - 4.0f, 8.0f, 8.0f, 1.2f);
        juce::Path hands;
        hands.startNewSubPath (icx, icy - 2.6f);
        hands.lineTo (icx, icy);
        hands.lineTo (icx + 2.2f, icy + 0.8f);
        g.strokePath (hands, stroke);
    }
    else if (iconIndex == 1)
    {
        juce::Path arc;
        // A clockwise arc from 0.6 to 5.2 rad, measured from 12 o'clock, leaves a gap near the
        // top.
        arc.addCentredArc (icx, icy, 4.0f, 4.0f, 0.0f, 0.6f, 5.2f, true);
        g.strokePath (arc, stroke);

        // Uses the same angle convention as addCentredArc, so the arrowhead sits on the arc's end
        // at 5.2 rad.
        const auto ex = icx + 4.0f * std::sin (5.2f);
        const auto ey = icy - 4.0f * std::cos (5.2f);
        juce::Path head;
        head.startNewSubPath (ex - 2.2f, ey - 2.0f);
        head.lineTo (ex + 2.2f, ey - 0.4f);
        head.lineTo (ex - 0.2f, ey + 2.4f);
        head.closeSubPath();
        g.fillPath (head);
    }
    else
    {
        juce::Path flake;

        // Three lines through the centre, at 0, 60 and 120 degrees, make six spokes.
        for (int i = 0; i < 3; ++i)
        {
            const auto a = (float) i * juce::MathConstants<float>::pi / 3.0f;
            const auto b = a + juce::MathConstants<float>::pi;
            flake.startNewSubPath (icx + 4.5f * std::sin (a), icy - 4.5f * std::cos (a));
            flake.lineTo (icx + 4.5f * std::sin (b), icy - 4.5f * std::cos (b));
        }

        g.strokePath (flake, stroke);
    }
}
