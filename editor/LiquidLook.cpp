/*
 * Gives the editor's controls their look: colours for text boxes, menus, tooltips and alerts,
 * combo boxes drawn as rounded pills with a chevron, and rotary knobs drawn as a disc of moving
 * liquid. A knob is drawn in four steps: what lies under the liquid, the liquid, what lies over
 * it, and the pointer. When cached drawing is on and the target lands on whole pixels, the under
 * and over parts are kept for each slider as PixelLayer images, keyed by position, value, angles,
 * scale, bipolar flag and hover. Each frame then draws only the liquid and the pointer between
 * them, straight into the pixels from edge tables kept per transform where their clips fall on
 * whole target pixels, and through the graphics context otherwise.
 */
#include "editor/LiquidLook.h"

#include "editor/DirectPixels.h"
#include "editor/Palette.h"

namespace
{
// Curved joins and rounded ends, used for the chevron, the knob's track and its value arc.
juce::PathStrokeType roundStroke (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}
} // namespace

LiquidLook::LiquidLook()
{
    const auto transparent = juce::Colours::transparentBlack;

    setColour (juce::Slider::textBoxTextColourId, kText);
    // Slider value boxes get no outline or background of their own, so only their text is drawn
    // over the knob.
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxHighlightColourId, kAccent.withAlpha ((juce::uint8) 89));
    setColour (juce::Label::textColourId, kText);
    setColour (juce::ComboBox::textColourId, kText);
    setColour (juce::ComboBox::arrowColourId, kAccent);
    setColour (juce::PopupMenu::textColourId, kText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, kAccent.withAlpha ((juce::uint8) 64));
    setColour (juce::PopupMenu::highlightedTextColourId, kWhite);
    setColour (juce::TextEditor::backgroundColourId, kDeep);
    setColour (juce::TextEditor::textColourId, kText);
    setColour (juce::TextEditor::highlightColourId, kAccent.withAlpha ((juce::uint8) 89));
    setColour (juce::TextEditor::outlineColourId, transparent);
    setColour (juce::TextEditor::focusedOutlineColourId, kAccent);
    setColour (juce::CaretComponent::caretColourId, kAccent);
    setColour (juce::TooltipWindow::backgroundColourId, kDeep.withAlpha ((juce::uint8) 242));
    setColour (juce::TooltipWindow::textColourId, kText);
    setColour (juce::TooltipWindow::outlineColourId, kAccent.withAlpha ((juce::uint8) 102));
    setColour (juce::AlertWindow::backgroundColourId, kDeep);
    setColour (juce::AlertWindow::textColourId, kText);
    setColour (juce::AlertWindow::outlineColourId, kAccent.withAlpha ((juce::uint8) 128));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff0d2530));
    setColour (juce::TextButton::textColourOffId, kText);
    setColour (juce::PopupMenu::headerTextColourId, kAccent);
}

void LiquidLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (kDeep);
    g.setColour (kAccent.withAlpha ((juce::uint8) 76));
    // A 1 px accent frame around the menu's whole area, over the deep fill.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

juce::Font LiquidLook::getPopupMenuFont()
{
    return makeFont (12.5f, false, 0.0f);
}

void LiquidLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                               juce::ComboBox& box)
{
    const auto w = (float) width;
    const auto h = (float) height;
    // The half-pixel inset keeps the 1 px outline inside the component, and a corner of half the
    // height makes both ends fully round.
    const auto r = juce::Rectangle<float> (0.0f, 0.0f, w, h).reduced (0.5f);
    const auto corner = r.getHeight() * 0.5f;

    g.setColour (kWhite.withAlpha (box.isMouseOver() ? 0.09f : 0.05f));
    g.fillRoundedRectangle (r, corner);

    g.setColour (kAccent.withAlpha ((juce::uint8) 89));
    g.drawRoundedRectangle (r, corner, 1.0f);

    // The chevron spans 14 to 8 px from the right edge, within the strip that positionComboBoxText
    // leaves free: the label starts 8 px in and is 22 px narrower than the box, so it ends 14 px
    // from the right.
    const auto cx = w - 11.0f;
    const auto cy = h * 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 3.0f, cy - 1.5f);
    chevron.lineTo (cx, cy + 1.5f);
    chevron.lineTo (cx + 3.0f, cy - 1.5f);
    g.setColour (kAccent);
    g.strokePath (chevron, roundStroke (1.4f));
}

juce::Font LiquidLook::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (10.5f, true, 0.0f);
}

void LiquidLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (8, 0, box.getWidth() - 22, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}

// One knob's geometry, and its drawing in three parts: what lies under the liquid, the liquid, and
// what lies over it. Only the liquid moves.
struct LiquidLook::KnobDrawing
{
    // The radius is half the smaller side, capped at 46, less 3: a 60 × 50 area gives 23 − 3 = 20,
    // and a disc radius r2 of 14.5. The angle interpolates the sweep by sliderPos, and level maps
    // sliderPos from 0–1 onto 0.06–0.96.
    KnobDrawing (int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle,
                 bool isBipolar, bool isHovered)
        : radius ((float) juce::jmin (width, height, 46) / 2.0f - 3.0f),
          cx ((float) x + (float) width * 0.5f),
          cy ((float) y + (float) height * 0.5f),
          angle ((endAngle - startAngle) * sliderPos + startAngle),
          rotaryStart (startAngle),
          rotaryEnd (endAngle),
          level (sliderPos * 0.9f + 0.06f),
          bipolar (isBipolar),
          hovered (isHovered),
          r2 (radius - 5.5f),
          disc (cx - r2, cy - r2, 2.0f * r2, 2.0f * r2)
    {
    }

    // What the parts under and over the liquid can touch: the track and the value arc's glow reach
    // 3.5 px past the radius, the rim half a pixel past the disc; a pixel more for the edges.
    juce::Rectangle<int> underArea() const
    {
        // The box grows from a zero-size rectangle at the centre, so it is 2 × (radius + 5) on
        // each side.
        return juce::Rectangle<float> (cx, cy, 0.0f, 0.0f).expanded (radius + 5.0f).getSmallestIntegerContainer();
    }

    juce::Rectangle<int> overArea() const { return disc.expanded (2.0f).getSmallestIntegerContainer(); }

    void drawUnder (juce::Graphics& g) const
    {
        juce::Path track;
        track.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStart, rotaryEnd, true);
        g.setColour (kWhite.withAlpha ((juce::uint8) 20));
        g.strokePath (track, roundStroke (2.5f));

        // A bipolar knob's arc grows from the middle of the sweep, a plain one from its start;
        // jmin and jmax order the two ends so that the arc can lie on either side of the middle.
        const auto origin = bipolar ? (rotaryStart + rotaryEnd) * 0.5f : rotaryStart;

        // While the value sits at the arc's origin, within 0.001 rad, only the track is drawn.
        if (std::abs (angle - origin) > 0.001f)
        {
            juce::Path arc;
            arc.addCentredArc (cx, cy, radius, radius, 0.0f, juce::jmin (angle, origin), juce::jmax (angle, origin),
                               true);
            g.setColour (kAccent.withAlpha (hovered ? 0.28f : 0.16f));
            // The wide translucent stroke goes down first and the thin solid one over it, so the
            // arc has a glow around a sharp core.
            g.strokePath (arc, roundStroke (7.0f));
            g.setColour (kAccent);
            g.strokePath (arc, roundStroke (2.5f));
        }

        // The disc's gradient runs vertically from its top edge to its bottom edge.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0d2530), cx, cy - r2,
                                                 juce::Colour (0xff03090d), cx, cy + r2, false));
        g.fillEllipse (disc);
    }

    void drawLiquidPart (juce::Graphics& g, float time, float phase) const
    {
        drawWithin (g, disc, [&]
        {
            // drawWithin clips to the disc's bounding box; this narrows the clip to the round
            // disc, so every layer of the liquid stays inside the circle.
            g.reduceClipRegion (discShape());
            drawLiquid (g, disc, level, time, phase, surface(), depth(), amplitude());
        });
    }

    juce::Path discShape() const
    {
        juce::Path shape;
        shape.addEllipse (disc);
        return shape;
    }

    juce::Colour surface() const { return kAccent.withAlpha ((juce::uint8) 191); }
    juce::Colour depth() const { return kTealDeep.withAlpha ((juce::uint8) 89); }
    float amplitude() const { return hovered ? 2.2f : 1.2f; }

    void drawOver (juce::Graphics& g) const
    {
        if (bipolar)
        {
            g.setColour (kWhite.withAlpha ((juce::uint8) 64));
            // A bipolar knob gets a line through the disc's centre, ending 2 px short of the rim
            // on each side.
            g.drawHorizontalLine ((int) cy, disc.getX() + 2.0f, disc.getX() + 2.0f * r2 - 2.0f);
        }

        g.setColour (kWhite.withAlpha ((juce::uint8) 26));
        // The gloss is a flat ellipse in the disc's upper left, from 0.35 to 0.9 r2 across and
        // from 0.22 to 0.5 r2 down.
        g.fillEllipse (disc.getX() + 0.35f * r2, disc.getY() + 0.22f * r2, 0.55f * r2, 0.28f * r2);
        g.drawEllipse (disc, 1.0f);
    }

    // Drawn afresh each time: the white dot over its glow does not survive being put together in an
    // image first.
    void drawPointer (juce::Graphics& g) const
    {
        drawWithin (g, pointerGlow, [&]
        {
            g.setColour (pointerGlowColour());
            g.fillEllipse (pointerGlow);
            g.setColour (kWhite);
            g.fillEllipse (pointerDot);
        });
    }

    // The same pixels as drawLiquidPart, each layer clipped to the disc's kept shape.
    void fillLiquid (DirectPixels& pixels, const KnobShapes& shapes, float time, float phase) const
    {
        drawLiquid (pixels, shapes.disc, shapes.transform, disc, level, time, phase, surface(), depth(), amplitude());
    }

    // The same pixels as drawPointer, from its kept shapes.
    static void fillPointer (DirectPixels& pixels, const KnobShapes& shapes)
    {
        // The glow goes down first and the dot over it, in the same order as drawPointer.
        pixels.fillEdgeTable (shapes.pointerGlow, RowColours (pointerGlowColour()));
        pixels.fillEdgeTable (shapes.pointerDot, RowColours (kWhite));
    }

    static juce::Colour pointerGlowColour() { return kAccent.withAlpha ((juce::uint8) 89); }

    // Fields are set in declaration order: r2 reads radius, and disc reads cx, cy and r2, so
    // moving these declarations would make them read fields not yet set.
    const float radius, cx, cy, angle, rotaryStart, rotaryEnd, level;
    const bool bipolar, hovered;
    const float r2;
    const juce::Rectangle<float> disc;
    // On the track's radius at the value's angle, measured clockwise from twelve o'clock: sin
    // gives x, minus cos gives y. These initialisers read cx, cy, radius and angle, so they must
    // stay declared after them.
    const juce::Point<float> pointer { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
    const juce::Rectangle<float> pointerGlow { pointer.x - 4.5f, pointer.y - 4.5f, 9.0f, 9.0f };
    const juce::Rectangle<float> pointerDot { pointer.x - 2.25f, pointer.y - 2.25f, 4.5f, 4.5f };
};

namespace
{
// A filled ellipse as the renderer builds it, in target pixels, within the whole-pixel area that
// drawWithin would clip it to.
juce::EdgeTable ellipseTable (juce::Rectangle<float> ellipse, const juce::AffineTransform& toTarget)
{
    juce::Path shape;
    shape.addEllipse (ellipse);
    // The table covers the ellipse's integer box grown by one pixel and mapped into target pixels,
    // the same area prepareShapes checks for whole pixels.
    const auto area = ellipse.getSmallestIntegerContainer().expanded (1).toFloat().transformedBy (toTarget);
    return { area.getSmallestIntegerContainer(), shape, toTarget };
}

bool isWholePixels (juce::Rectangle<float> r)
{
    // True only when every edge is already a whole number: (10, 4, 20, 20) passes, but (10.5, 4,
    // 20, 20) does not.
    return r == r.toNearestInt().toFloat();
}
} // namespace

bool LiquidLook::prepareShapes (KnobLayers& layers, const KnobDrawing& knob, const juce::AffineTransform& toTarget)
{
    // Shapes made for this same transform are reused; any other transform makes them again.
    if (layers.shapes.has_value() && layers.shapes->transform == toTarget)
        return true;

    // Cleared first, so that a failed check leaves no stale shapes, and the caller draws the
    // liquid and pointer through the graphics context.
    layers.shapes.reset();

    // Only where drawWithin's clips fall on whole target pixels do the shapes give its pixels.
    for (const auto& area : { knob.disc, knob.pointerGlow })
        if (! isWholePixels (area.getSmallestIntegerContainer().expanded (1).toFloat().transformedBy (toTarget)))
            return false;

    layers.shapes = KnobShapes { toTarget, ellipseTable (knob.disc, toTarget), ellipseTable (knob.pointerGlow, toTarget),
                                 ellipseTable (knob.pointerDot, toTarget) };
    return true;
}

bool LiquidLook::KnobKey::operator== (const KnobKey& other) const noexcept
{
    // Exact comparisons: any change of area, value, angle, scale, bipolar flag or hover, however
    // small, makes the kept layers again.
    return area == other.area && sliderPos == other.sliderPos && startAngle == other.startAngle
        && endAngle == other.endAngle && scale == other.scale && bipolar == other.bipolar
        && hovered == other.hovered;
}

void LiquidLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                   float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Knob sets this property; a slider without it draws as a plain knob.
    const bool bipolar = slider.getProperties().getWithDefault ("bipolar", false);
    const bool hovered = slider.isMouseOverOrDragging();
    const auto time = timeSeconds();

    // Each knob's liquid gets its own fixed phase, so neighbouring knobs never ripple in step.
    const auto liquidPhase = (float) ((juce::int64) reinterpret_cast<std::intptr_t> (&slider) % 997) * 0.37f;

    const KnobDrawing knob (x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, bipolar, hovered);

    // Without cached drawing, or where kept images would fall between pixels, all four parts are
    // drawn straight through g on every call.
    if (! cachedDrawing || ! DirectPixels::landsOnWholePixels (g))
    {
        knob.drawUnder (g);
        knob.drawLiquidPart (g, time, liquidPhase);
        knob.drawOver (g);
        knob.drawPointer (g);
        return;
    }

    // The arcs, disc, gloss and rim only change with the value, the hover and the size, so they
    // are kept as images; a frame draws the liquid between them and the pointer on top.
    const KnobKey key { { x, y, width, height }, sliderPos, rotaryStartAngle, rotaryEndAngle,
                        g.getInternalContext().getPhysicalPixelScaleFactor(), bipolar, hovered };
    // One set of kept layers per slider, looked up by its address.
    auto& layers = knobLayers[&slider];

    // A null under image marks an entry never drawn. A changed key redraws both images and drops
    // the kept shapes, whose geometry belonged to the old key.
    if (layers.under.isNull() || ! (layers.key == key))
    {
        layers.key = key;
        layers.under = PixelLayer (knob.underArea(), key.scale, false, [&knob] (juce::Graphics& lg) { knob.drawUnder (lg); });
        layers.over = PixelLayer (knob.overArea(), key.scale, false, [&knob] (juce::Graphics& lg) { knob.drawOver (lg); });
        layers.shapes.reset();
    }

    // Painted in order (under, liquid, over, pointer), so the gloss and rim lie over the liquid
    // and the pointer over everything.
    layers.under.paint (g);

    DirectPixels pixels (g);
    // Direct fills need both a pixel target and shapes that fall on whole pixels under its
    // transform; failing either, both the liquid and the pointer go through g.
    const auto direct = pixels && prepareShapes (layers, knob, pixels.transform());

    if (direct)
        knob.fillLiquid (pixels, *layers.shapes, time, liquidPhase);
    else
        knob.drawLiquidPart (g, time, liquidPhase);

    layers.over.paint (g);

    if (direct)
        KnobDrawing::fillPointer (pixels, *layers.shapes);
    else
        knob.drawPointer (g);
}

juce::Label* LiquidLook::createSliderTextBox (juce::Slider& slider)
{
    // Keeps the base class's text box and changes only its font, justification and text colour.
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (makeFont (10.0f, false, 0.0f));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, kText);
    return label;
}
