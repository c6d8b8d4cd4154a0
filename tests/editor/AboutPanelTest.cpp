/*
 * Tests AboutPanel through a Panel fixture that sizes it to the editor's 892 by 292, counts
 * onClose calls and records each address the panel would open instead of opening it. The tests
 * cover the paragraph texts and styles, balancedColumnSplit, the layout as the height shrinks (one
 * column, then tighter spacing, then two balanced columns), the button row, keys, presses and
 * hover, keyboard focus, and painted colours. The helpers total, heights and firstRightParagraph
 * read the panel's own measured paragraphs and bounds, so each expected layout is derived from the
 * same heights the panel lays out.
 */
#include <gtest/gtest.h>

#include "editor/AboutPanel.h"
#include "editor/Palette.h"
#include "tests/editor/EditorProbe.h"

#include <numeric>

namespace
{
// A non-empty source address: with it the panel shows a CODE SOURCE button and puts the address in
// the source paragraph.
const juce::String sourceAddress { "https://example.org/vossmere" };

// closeCalls and opened are declared before panel, so they exist before the panel is built and can
// call back into them.
struct Panel
{
    explicit Panel (const juce::String& source = {}, bool appleNotice = true, juce::String product = "Vossmere")
        : panel (product, "1.0.4", appleNotice, [this] { ++closeCalls; }, source)
    {
        // Replaces the panel's opener, so a press records the address instead of opening a page.
        panel.openInBrowser = [this] (const juce::URL& url) { opened.add (url.toString (true)); };
        panel.setBounds (0, 0, 892, 292);
    }

    // Calls the handlers directly with an event at the given point, with no window or desktop
    // needed.
    void press (juce::Point<int> p) { panel.mouseDown (probe::mouseAt (panel, (float) p.x, (float) p.y)); }
    void move (juce::Point<int> p) { panel.mouseMove (probe::mouseAt (panel, (float) p.x, (float) p.y)); }

    int closeCalls = 0;
    juce::StringArray opened;
    AboutPanel panel;
};

// Sums each paragraph's height plus one spacing after it, the last included: heights 10 and 20
// with spacing 8 give 46. The layout test adds 100 to this for the one-column card's height.
int total (const AboutPanel& panel, int spacing)
{
    const auto& ps = panel.getParagraphs();
    return std::accumulate (ps.begin(), ps.end(), 0, [spacing] (int sum, const auto& p) { return sum + p.height + spacing; });
}

// The paragraph heights in order, as balancedColumnSplit takes them.
std::vector<int> heights (const AboutPanel& panel)
{
    std::vector<int> result;

    for (const auto& p : panel.getParagraphs())
        result.push_back (p.height);

    return result;
}

// Index of the first paragraph placed right of the first one, or the paragraph count in one column.
int firstRightParagraph (const AboutPanel& panel)
{
    const auto& bounds = panel.getParagraphBounds();
    int i = 0;

    // Left-column paragraphs come first, so counting those sharing the first one's left edge gives
    // the cut.
    while (i < (int) bounds.size() && bounds[(size_t) i].getX() == bounds.front().getX())
        ++i;

    return i;
}
} // namespace

// Each column counts its paragraphs plus 6 of spacing after each. For { 10, 1, 10 } a cut after
// the first gives columns of 16 and 23, a cut after the second 23 and 16; both tallest columns are
// 23, so the earlier cut, 1, is kept.
TEST (AboutPanel, ColumnSplitKeepsTheTallerColumnShortestAndTheEarlierCutOnATie)
{
    struct Case { std::vector<int> heights; int split, height; };
    const Case cases[] { { { 10, 10, 10, 10 }, 2, 32 },
                         { { 10, 1, 10 }, 1, 23 },
                         { { 50, 10, 10, 10 }, 1, 56 },
                         { { 10, 10, 10, 50 }, 3, 56 },
                         { { 20, 20, 20, 20, 20, 20, 20, 20 }, 4, 104 } };

    for (const auto& c : cases)
    {
        const auto cut = balancedColumnSplit (c.heights, 6);
        EXPECT_EQ (cut.split, c.split) << ::testing::PrintToString (c.heights);
        EXPECT_EQ (cut.height, c.height) << ::testing::PrintToString (c.heights);
    }
}

// Without a source address the source paragraph names the source archive; with one it holds the
// address and the privacy paragraph mentions two buttons. Passing false for the notice flag drops
// the trademark sentence after the SDK credit, and the product name replaces every mention of it.
TEST (AboutPanel, ParagraphTexts)
{
    Panel plain;
    const auto& p = plain.panel.getParagraphs();
    ASSERT_EQ (p.size(), 8u);

    EXPECT_TRUE (p[0].text.contains ("Pellmarch"));
    EXPECT_TRUE (p[1].text.contains ("Pellmarch"));
    EXPECT_TRUE (p[2].text.startsWith (juce::String::fromUTF8 ("Vossmere est un logiciel libre : vous pouvez l'utiliser, l'étudier")));
    EXPECT_TRUE (p[3].text.contains ("la licence est sur gnu.org (bouton LICENCE)"));
    EXPECT_EQ (p[4].text, juce::String::fromUTF8 ("La musique que vous créez avec Vossmere vous appartient entièrement."));
    EXPECT_EQ (p[5].text, juce::String::fromUTF8 ("Confidentialité : Vossmere ne collecte aucune donnée et ne se connecte "
                                                 "jamais à Internet. Le bouton LICENCE ouvre une page dans votre navigateur."));
    EXPECT_EQ (p[6].text, juce::String::fromUTF8 ("Code source : publié avec chaque version (archive Vossmere-1.0.4-source.zip)."));
    // The credits name the framework and SDK this bundle is actually built with, and their licences.
    EXPECT_TRUE (p[7].text.startsWith (juce::String::fromUTF8 (
        "Construit avec JUCE 7 (GNU GPL v3) et le SDK VST® 3 de Steinberg (GNU GPL v3) ; ")));
    EXPECT_TRUE (p[7].text.contains ("GmbH. Audio Units, Mac et macOS sont des marques d'Apple Inc. Ableton et Live"));
    EXPECT_TRUE (p[7].text.endsWith (juce::String::fromUTF8 ("Vossmere n'est ni affilié à Ableton, ni approuvé par Ableton.")));

    // Font size and boldness of each of the eight paragraphs, in order.
    const std::pair<float, bool> styles[] { { 11.0f, true }, { 9.5f, true }, { 9.5f, false }, { 9.5f, false },
                                            { 9.5f, true }, { 9.5f, false }, { 9.5f, false }, { 8.0f, false } };
    const juce::Colour colours[] { kWhite, kAccent, kWhite.withAlpha ((juce::uint8) 217), kWhite.withAlpha ((juce::uint8) 217),
                                   kAccent, kWhite.withAlpha ((juce::uint8) 217), kWhite.withAlpha ((juce::uint8) 217), kMuted };

    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (p[i].fontSize, styles[i].first) << i;
        EXPECT_EQ (p[i].bold, styles[i].second) << i;
        EXPECT_EQ (p[i].colour, colours[i]) << i;
    }

    // No notice and a product name with a space, to check both substitutions at once.
    Panel withSource (sourceAddress, false, "Voss Mere");
    const auto& q = withSource.panel.getParagraphs();
    EXPECT_TRUE (q[5].text.endsWith (" Internet. Les boutons LICENCE et CODE SOURCE ouvrent une page dans votre navigateur."));
    EXPECT_EQ (q[6].text, "Code source : " + sourceAddress);
    EXPECT_TRUE (q[7].text.contains ("Technologies GmbH. Ableton et Live"));
    EXPECT_TRUE (q[4].text.contains ("avec Voss Mere vous"));

    Panel spacedName ({}, true, "Voss Mere");
    // The space in the product name becomes a hyphen in the archive's file name.
    EXPECT_TRUE (spacedName.panel.getParagraphs()[6].text.contains ("(archive Voss-Mere-1.0.4-source.zip)."));
}

// One column with spacing s fits while the height is at least total (s) + 112: at t8 + 112 spacing
// stays 8, one pixel less drops to 4, and one pixel below t4 + 112 the panel splits into two
// columns with spacing 6, as at the editor's own height of 292.
TEST (AboutPanel, OneColumnWhileItFitsThenTighterSpacingThenTwoColumns)
{
    Panel p;
    auto& panel = p.panel;

    // One-column heights at the editor's width, measured once on a tall panel.
    panel.setSize (892, 2000);
    ASSERT_EQ (panel.getParagraphSpacing(), 8);
    const auto t8 = total (panel, 8);
    const auto t4 = total (panel, 4);

    struct Case { int height, spacing; bool twoColumns; };
    const Case cases[] { { t8 + 112, 8, false }, { t8 + 111, 4, false }, { t4 + 112, 4, false },
                         { t4 + 111, 6, true }, { 292, 6, true } };

    for (const auto& c : cases)
    {
        panel.setSize (892, c.height);
        EXPECT_EQ (panel.getParagraphSpacing(), c.spacing) << c.height;

        const auto& bounds = panel.getParagraphBounds();
        ASSERT_EQ (bounds.size(), 8u);
        const auto split = firstRightParagraph (panel);
        const auto card = panel.getCardBounds();
        const auto logo = panel.getLogoBounds();

        if (c.twoColumns)
        {
            const auto cut = balancedColumnSplit (heights (panel), 6);
            EXPECT_EQ (split, cut.split) << c.height;
            // The card is as tall as the taller column or the 103-high logo box, whichever is
            // more, plus 100.
            EXPECT_EQ (card.getHeight(), juce::jmax (cut.height, 103) + 100);

            // Both columns 339 wide in an 868-wide card, the right one 18 pixels after the left.
            EXPECT_EQ (card.getWidth(), 868);
            EXPECT_EQ (bounds[0].getWidth(), 339);
            EXPECT_EQ (bounds[(size_t) split].getWidth(), 339);
            EXPECT_EQ (bounds[(size_t) split].getX(), bounds[0].getRight() + 18);
            EXPECT_EQ (bounds[(size_t) split].getY(), card.getY() + 46);
        }
        else
        {
            EXPECT_EQ (split, 8) << c.height;
            EXPECT_EQ (card.getWidth(), 640);
            // The one-column text width: 640 minus 44 of padding, the 110-wide logo and its
            // 18-pixel gap, 468 in all.
            EXPECT_EQ (bounds[0].getWidth(), 640 - 44 - 110 - 18);
            EXPECT_EQ (card.getHeight(), total (panel, c.spacing) + 100);
        }

        // The card is centred with integer division, so odd leftovers round the same way as in the
        // panel.
        EXPECT_EQ (card.getX(), 892 / 2 - card.getWidth() / 2);
        EXPECT_EQ (card.getY(), c.height / 2 - card.getHeight() / 2);
        // The logo box is 110 by 103, 22 in from the card's right and 46 below its top, in every
        // layout.
        EXPECT_EQ (logo, juce::Rectangle<int> (card.getRight() - 22 - 110, card.getY() + 46, 110, 103));

        // Each paragraph gets its full height, below the one before it, clear of the logo box.
        for (size_t i = 0; i < bounds.size(); ++i)
        {
            EXPECT_EQ (bounds[i].getHeight(), panel.getParagraphs()[i].height) << i;
            EXPECT_LE (bounds[i].getRight() + 18, logo.getX()) << i;
            EXPECT_LE (bounds[i].getBottom(), card.getBottom() - 18 - 36) << i;

            // The first paragraph and the first of the right column start a column at the card's
            // top plus 46, so only the others follow the one before.
            if (i > 0 && (int) i != split)
            {
                EXPECT_EQ (bounds[i].getY(), bounds[i - 1].getBottom() + c.spacing) << i;
            }
        }
    }
}

// Buttons sit 18 above the card's bottom, 26 high, 22 in from each side; CODE SOURCE starts 10
// after LICENCE's 100 and exists only with an address.
TEST (AboutPanel, ButtonRowWithAndWithoutASourceAddress)
{
    for (const auto& source : { juce::String(), sourceAddress })
    {
        Panel p (source);
        const auto card = p.panel.getCardBounds();
        const auto rowY = card.getBottom() - 18 - 26;
        const auto left = card.getX() + 22;
        const auto right = card.getRight() - 22;

        EXPECT_EQ (p.panel.getLicenceBounds(), juce::Rectangle<int> (left, rowY, 100, 26));
        EXPECT_EQ (p.panel.getCloseBounds(), juce::Rectangle<int> (right - 100, rowY, 100, 26));

        if (source.isEmpty())
            EXPECT_EQ (p.panel.getSourceBounds(), juce::Rectangle<int>());
        else
            EXPECT_EQ (p.panel.getSourceBounds(), juce::Rectangle<int> (left + 110, rowY, 120, 26));
    }

    // A narrow card shares out what is left: FERMER first, then LICENCE, then CODE SOURCE.
    Panel narrow (sourceAddress);
    // These widths leave 150 for the row: FERMER takes its full 100, LICENCE the 40 left after a
    // 10-pixel gap, CODE SOURCE nothing.
    narrow.panel.setSize (24 + 44 + 150, 600);
    EXPECT_EQ (narrow.panel.getCloseBounds().getWidth(), 100);
    EXPECT_EQ (narrow.panel.getLicenceBounds().getWidth(), 40);
    EXPECT_EQ (narrow.panel.getSourceBounds().getWidth(), 0);
}

TEST (AboutPanel, EscapeOrReturnCloseOnceAndModifiedKeysPassThrough)
{
    struct Case { juce::KeyPress key; bool consumed; };
    const auto shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
               alt = juce::ModifierKeys::altModifier;
    // Only an unmodified Escape or Return closes the panel; any modifier, and every other key,
    // passes on.
    const Case cases[] { { juce::KeyPress (juce::KeyPress::escapeKey), true },
                         { juce::KeyPress (juce::KeyPress::returnKey), true },
                         { juce::KeyPress (juce::KeyPress::escapeKey, shift, 0), false },
                         { juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0), false },
                         { juce::KeyPress (juce::KeyPress::escapeKey, alt, 0), false },
                         { juce::KeyPress (juce::KeyPress::spaceKey), false },
                         { juce::KeyPress ('q'), false } };

    for (const auto& c : cases)
    {
        Panel p;
        p.panel.setVisible (true);
        EXPECT_EQ (p.panel.keyPressed (c.key), c.consumed) << c.key.getTextDescription();
        EXPECT_EQ (p.closeCalls, c.consumed ? 1 : 0) << c.key.getTextDescription();
        EXPECT_EQ (p.panel.isVisible(), ! c.consumed) << c.key.getTextDescription();
    }

    // A key still arriving while the panel closes is swallowed without a second onClose.
    Panel p;
    EXPECT_TRUE (p.panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (p.panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // close() on a panel already closing calls onClose no more.
    p.panel.close();
    EXPECT_EQ (p.closeCalls, 1);
    EXPECT_TRUE (p.panel.isClosing());

    // With no onClose callback, close() still hides the panel.
    AboutPanel silent ("Vossmere", "1.0.4", true, nullptr);
    silent.setVisible (true);
    silent.close();
    EXPECT_FALSE (silent.isVisible());
}

TEST (AboutPanel, PressesOpenTheLicenceCloseOnFermerOrTheBackdropAndIgnoreTheCard)
{
    Panel p (sourceAddress);
    p.panel.setVisible (true);
    const auto card = p.panel.getCardBounds();

    p.move (p.panel.getLicenceBounds().getCentre());
    // Hover index 1 is LICENCE, 3 is FERMER and 0 is none; a press leaves the hover unchanged.
    EXPECT_EQ (p.panel.getHovered(), 1);
    p.press (p.panel.getLicenceBounds().getCentre());
    EXPECT_EQ (p.opened, juce::StringArray ("https://www.gnu.org/licenses/agpl-3.0.html"));
    EXPECT_EQ (p.panel.getHovered(), 1);

    // A button's top-left corner lies inside it.
    p.press (p.panel.getSourceBounds().getTopLeft());
    EXPECT_EQ (p.opened[1], sourceAddress);

    // A button's right and bottom edges lie outside it.
    p.move (p.panel.getCloseBounds().getBottomRight());
    EXPECT_EQ (p.panel.getHovered(), 0);
    p.move (p.panel.getCloseBounds().getBottomRight() - juce::Point<int> (1, 1));
    EXPECT_EQ (p.panel.getHovered(), 3);
    p.panel.mouseExit (probe::mouseAt (p.panel, 0.0f, 0.0f));
    EXPECT_EQ (p.panel.getHovered(), 0);

    // Presses on the card, even on its top-left corner, do nothing; one pixel left of it is
    // backdrop and closes the panel.
    p.press (card.getCentre());
    p.press (card.getTopLeft());
    EXPECT_EQ (p.closeCalls, 0);
    EXPECT_TRUE (p.panel.isVisible());

    p.press (card.getTopLeft() - juce::Point<int> (1, 0));
    EXPECT_EQ (p.closeCalls, 1);
    EXPECT_FALSE (p.panel.isVisible());

    Panel q;
    q.panel.setVisible (true);
    q.press (q.panel.getCloseBounds().getCentre());
    // The second press reaches a closing panel and calls onClose no more, and FERMER never opens
    // an address.
    q.press (q.panel.getCloseBounds().getCentre());
    EXPECT_EQ (q.closeCalls, 1);
    EXPECT_TRUE (q.opened.isEmpty());
}

TEST (AboutPanel, TakesKeyboardFocusOnceShownAndForgetsAGrabWhenDeletedFirst)
{
    juce::Component window;
    window.setBounds (0, 0, 892, 292);
    window.setVisible (true);
    // The window is put on the desktop so that a child can take keyboard focus at all.
    window.addToDesktop (0);

    {
        auto panel = std::make_unique<AboutPanel> ("Vossmere", "1.0.4", true, nullptr);
        panel->setVisible (true);
        window.addChildComponent (*panel);
        // The panel is deleted before its queued focus request runs; running the messages
        // afterwards must not touch it.
        panel.reset();
        probe::runPendingMessages();
    }

    AboutPanel panel ("Vossmere", "1.0.4", true, nullptr);
    panel.setVisible (true);
    window.addChildComponent (panel);
    panel.setBounds (window.getLocalBounds());
    // Focus is taken only once pending messages run, not while the panel is added.
    EXPECT_FALSE (panel.hasKeyboardFocus (false));
    probe::runPendingMessages();
    EXPECT_TRUE (panel.hasKeyboardFocus (false));
}

TEST (AboutPanel, PaintsBackdropCardLogoAndButtons)
{
    Panel p;
    const auto image = p.panel.createComponentSnapshot (p.panel.getLocalBounds(), true, 1.0f);

    const auto expectColour = [&image] (juce::Point<int> at, juce::Colour expected)
    {
        const auto c = image.getPixelAt (at.x, at.y);
        EXPECT_EQ (c.getAlpha(), expected.getAlpha()) << at.toString();
        EXPECT_NEAR (c.getRed(), expected.getRed(), 1) << at.toString();
        EXPECT_NEAR (c.getGreen(), expected.getGreen(), 1) << at.toString();
        EXPECT_NEAR (c.getBlue(), expected.getBlue(), 1) << at.toString();
    };

    // Backdrop and card colours as ARGB; inside the card the snapshot shows the card blended over
    // the backdrop.
    const juce::Colour backdrop { 0xc0010508 }, card { 0xf40a1d26 };
    const auto cardBounds = p.panel.getCardBounds();
    expectColour ({ 2, 2 }, backdrop);
    expectColour ({ cardBounds.getX() + 6, cardBounds.getCentreY() }, backdrop.overlaidWith (card));

    // The logo's bright bars show inside its box.
    int bright = 0;
    const auto logo = p.panel.getLogoBounds();
    for (int y = logo.getY(); y < logo.getBottom(); ++y)
        for (int x = logo.getX(); x < logo.getRight(); ++x)
            if (image.getPixelAt (x, y).getGreen() > 150)
                ++bright;
    // More than 200 bright-green pixels show the logo was drawn inside its box.
    EXPECT_GT (bright, 200);

    // FERMER's fill is the accent; LICENCE's is a faint white.
    const auto close = p.panel.getCloseBounds();
    const auto fermer = image.getPixelAt (close.getX() + 8, close.getCentreY());
    const auto licence = image.getPixelAt (p.panel.getLicenceBounds().getX() + 8, close.getCentreY());
    // Sampled 8 pixels in from each button's left edge, away from its border, at the same height.
    EXPECT_GT (fermer.getGreen(), licence.getGreen() + 20);
}
