/*
 * Draws the round info button: a tinted disc, a ring, and a dot over a rounded bar in the ring's
 * colour, all sized from the smaller of the width and height less 3 px. The disc's tint deepens on
 * hover and more when pressed.
 */
#include "editor/InfoButton.h"

#include "editor/Palette.h"

InfoButton::InfoButton (const juce::String& productName)
    : juce::Button ("infos")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (juce::String::fromUTF8 ("À propos : licence, code source, confidentialité"));
    setTitle (juce::String::fromUTF8 ("À propos de ") + productName);
}

void InfoButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The 3 px taken off leave room for the 1.1 px ring, half of which lies outside the circle;
    // adding 1.5 below centres the circle again. For example, a 24 × 20 button gives s = 17 and a
    // circle at (3.5, 1.5), centred on (12, 10).
    const auto w = juce::jmax (0.0f, (float) getWidth() - 3.0f);
    const auto h = juce::jmax (0.0f, (float) getHeight() - 3.0f);
    const auto s = juce::jmin (w, h);

    // Stroking a circle of no size would still leave a speck.
    if (s <= 0.0f)
        return;

    const juce::Rectangle<float> circle { w * 0.5f + 1.5f - s * 0.5f, h * 0.5f + 1.5f - s * 0.5f, s, s };

    // Pressed is checked before hovered, so a pressed button under the mouse takes the strongest
    // tint.
    g.setColour (kAccent.withAlpha (shouldDrawButtonAsDown ? 0.30f : shouldDrawButtonAsHighlighted ? 0.18f : 0.06f));
    g.fillEllipse (circle);

    // The letter shares the outline's colour, so it brightens with the ring on hover.
    g.setColour (kAccent.withAlpha (shouldDrawButtonAsHighlighted ? 0.90f : 0.55f));
    g.drawEllipse (circle, 1.1f);

    // The dot's centre lies 0.28 of the size below the circle's top, and the bar's centre 0.12 of
    // the size below the circle's centre.
    const auto dot = s * 0.13f;
    g.fillEllipse (juce::Rectangle<float> (dot, dot)
                       .withCentre ({ circle.getCentreX(), circle.getY() + s * 0.24f + s * 0.04f }));

    g.fillRoundedRectangle (juce::Rectangle<float> (s * 0.11f, s * 0.36f)
                                .withCentre ({ circle.getCentreX(), circle.getCentreY() + s * 0.12f }),
                            s * 0.05f);
}
