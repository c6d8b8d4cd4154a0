/*
 * Builds and runs the about overlay. The constructor makes the notice paragraphs once. resized
 * lays them out in one column, or in two columns cut by balancedColumnSplit when one column would
 * not fit the editor's height, and stores the card, logo, paragraph and button rectangles. paint
 * draws only from those stored layouts and rectangles, and the mouse handlers hit-test the same
 * rectangles, so all of them are empty until resized has run. The hover index (0 none, 1 LICENCE,
 * 2 CODE SOURCE, 3 FERMER) links mouseMove to paint, and every way out goes through close().
 */
#include "editor/AboutPanel.h"

#include "editor/Palette.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
const juce::Colour kAboutBackdrop { 0xc0010508 };
const juce::Colour kAboutCard { 0xf40a1d26 };

// The card's fixed parts around the text: title and margins above, the button row below.
constexpr int cardChrome = 100;
// resized never lets the text area be shorter than this, so the logo always fits beside the text.
constexpr int logoHeight = 103;

// The literals hold accented letters and other non-ASCII characters in UTF-8, so they are decoded
// as UTF-8 instead of being handed to juce::String as plain text.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Each paragraph's height starts at 0; layoutParagraphs fills it in once a width is known. The
// sentences about the buttons and the source change with hasSourceUrl, and the trademark sentence
// gains one clause only when includeAppleNotice is set.
std::vector<AboutPanel::Paragraph> makeParagraphs (const juce::String& product, const juce::String& version,
                                                   bool includeAppleNotice, bool hasSourceUrl,
                                                   const juce::String& sourceUrl)
{
    const auto body = kWhite.withAlpha (0.85f);

    const auto buttons = hasSourceUrl
        ? utf8 ("Les boutons LICENCE et CODE SOURCE ouvrent une page dans votre navigateur.")
        : utf8 ("Le bouton LICENCE ouvre une page dans votre navigateur.");

    // Spaces in the product name become hyphens: product "Voss Mere" with version "1.2" gives
    // "Voss-Mere-1.2-source.zip".
    const auto archive = product.replace (" ", "-") + "-" + version + "-source.zip";
    const auto source = hasSourceUrl
        ? utf8 ("Code source : ") + sourceUrl
        : utf8 ("Code source : publié avec chaque version (archive ") + archive + ").";

    const auto apple = includeAppleNotice ? utf8 ("Audio Units, Mac et macOS sont des marques d'Apple Inc. ")
                                          : juce::String();

    return {
        { utf8 ("© 2026 Pellmarch — logiciel libre"), 11.0f, true, kWhite, 0 },
        { utf8 ("Créé par Pellmarch, label et collectif ; développé par Pellmarch."), 9.5f, true, kAccent, 0 },
        { product + utf8 (" est un logiciel libre : vous pouvez l'utiliser, l'étudier, le modifier et le "
                          "redistribuer selon les termes de la GNU Affero General Public License, version 3 ou "
                          "(à votre choix) toute version ultérieure, publiée par la Free Software Foundation "
                          "(termes additionnels : fichier NOTICE)."),
          9.5f, false, body, 0 },
        { utf8 ("Il est fourni SANS AUCUNE GARANTIE, ni de qualité marchande, ni d'adéquation à un usage "
                "particulier, dans les limites permises par la loi. Le texte complet de la licence est sur "
                "gnu.org (bouton LICENCE) et dans le fichier LICENSE fourni avec le plugin."),
          9.5f, false, body, 0 },
        { utf8 ("La musique que vous créez avec ") + product + utf8 (" vous appartient entièrement."),
          9.5f, true, kAccent, 0 },
        { utf8 ("Confidentialité : ") + product
              + utf8 (" ne collecte aucune donnée et ne se connecte jamais à Internet. ") + buttons,
          9.5f, false, body, 0 },
        { source, 9.5f, false, body, 0 },
        { utf8 ("Construit avec JUCE 7 (GNU GPL v3) et le SDK VST® 3 de Steinberg (GNU GPL v3) ; autres composants et "
                "licences : fichier THIRD-PARTY-NOTICES. VST est une marque déposée de Steinberg Media "
                "Technologies GmbH. ")
              + apple + utf8 ("Ableton et Live sont des marques d'Ableton AG ; ") + product
              + utf8 (" n'est ni affilié à Ableton, ni approuvé par Ableton."),
          8.0f, false, kMuted, 0 },
    };
}

// Spacing is counted after every paragraph, the last one included: heights 20 and 30 with spacing
// 8 give 66.
int totalHeight (const std::vector<AboutPanel::Paragraph>& paragraphs, int spacing)
{
    int sum = 0;

    for (const auto& p : paragraphs)
        sum += p.height + spacing;

    return sum;
}
} // namespace

// Tries every cut k from 1 to n-1 and keeps the first one with the lowest taller column, since
// only a strictly lower value replaces it. With heights 40, 30, 30 and spacing 6, k=1 gives 46 and
// 72 (taller 72) and k=2 gives 82 and 36 (taller 82), so the result is split 1, height 72. With
// fewer than two heights no cut is tried, and the result stays {n, 1 << 30}.
ColumnSplit balancedColumnSplit (const std::vector<int>& heights, int spacing)
{
    const auto n = (int) heights.size();
    ColumnSplit result { n, 1 << 30 };

    for (int k = 1; k < n; ++k)
    {
        int left = 0, right = 0;

        for (int i = 0; i < n; ++i)
            (i < k ? left : right) += heights[(size_t) i] + spacing;

        const auto taller = juce::jmax (left, right);

        if (taller < result.height)
            result = { k, taller };
    }

    return result;
}

AboutPanel::AboutPanel (const juce::String& name, const juce::String& versionText, bool includeAppleNotice,
                        std::function<void()> closeCallback)
    : AboutPanel (name, versionText, includeAppleNotice, std::move (closeCallback), VOSSMERE_SOURCE_URL)
{
}

// hasSourceUrl is decided here from whether the address is empty. It chooses the paragraph
// wording, whether CODE SOURCE gets bounds in resized, and whether mouseDown opens it. The logo
// comes from embedded data, and paint skips it if it did not load.
AboutPanel::AboutPanel (const juce::String& name, const juce::String& versionText, bool includeAppleNotice,
                        std::function<void()> closeCallback, const juce::String& sourceAddress)
    : productName (name),
      version (versionText),
      onClose (std::move (closeCallback)),
      licenceUrl (VOSSMERE_LICENCE_URL),
      sourceUrl (sourceAddress)
{
    setWantsKeyboardFocus (true);
    // Painting is cached into an image, so hover changes must call repaint to show up.
    setBufferedToImage (true);

    hasSourceUrl = sourceUrl.isNotEmpty();
    paragraphs = makeParagraphs (productName, version, includeAppleNotice, hasSourceUrl, sourceUrl);
    logo = juce::ImageCache::getFromMemory (BinaryData::VossmereLogo_png, BinaryData::VossmereLogo_pngSize);
}

AboutPanel::~AboutPanel() = default;

// The panel is already hidden when onClose runs, and the closing flag makes any later call return
// at once.
void AboutPanel::close()
{
    if (closing)
        return;

    closing = true;
    setVisible (false);

    if (onClose)
        onClose();
}

// Makes one TextLayout per paragraph at the given width, with a height limit large enough that
// nothing is cut. The layouts share indices with paragraphs and paragraphBounds, and paint relies
// on that. Each paragraph's height is the layout height rounded up, plus 1.
void AboutPanel::layoutParagraphs (int width)
{
    layouts.clear();

    for (auto& p : paragraphs)
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::topLeft);
        text.setWordWrap (juce::AttributedString::byWord);
        text.setLineSpacing (0.0f);
        text.append (p.text, makeFont (p.fontSize, p.bold, 0.0f), p.colour);

        juce::TextLayout layout;
        layout.createLayout (text, (float) width, 10000000.0f);
        p.height = (int) std::ceil (layout.getHeight()) + 1;
        layouts.push_back (std::move (layout));
    }
}

void AboutPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The card may use the whole height except a 12-pixel margin.
    const auto available = h - 12;
    const auto n = (int) paragraphs.size();

    // First try is one column. 172 is the two 22-pixel margins, the 110-pixel logo and the
    // 18-pixel gap. The spacing drops from 8 to 4 if the text would not fit at 8.
    auto cardW = juce::jmin (w - 24, 640);
    layoutParagraphs (cardW - 172);
    paragraphSpacing = totalHeight (paragraphs, 8) + cardChrome > available ? 4 : 8;

    auto textH = totalHeight (paragraphs, paragraphSpacing);
    auto split = n;
    auto colW = 0;

    // If the text still does not fit, the card widens to as much as 880 and the text splits into
    // two columns. 190 is the 172 above plus an 18-pixel gap between the columns, so at 880 each
    // column is 345 wide.
    if (textH + cardChrome > available)
    {
        cardW = juce::jmin (w - 24, 880);
        colW = (cardW - 190) / 2;
        layoutParagraphs (colW);
        paragraphSpacing = 6;

        std::vector<int> heights;

        for (const auto& p : paragraphs)
            heights.push_back (p.height);

        const auto cut = balancedColumnSplit (heights, paragraphSpacing);
        split = cut.split;
        textH = cut.height;
    }

    textH = juce::jmax (textH, logoHeight);
    const auto cardH = textH + cardChrome;
    cardBounds = { w / 2 - cardW / 2, h / 2 - cardH / 2, cardW, cardH };

    const auto x = cardBounds.getX() + 22;
    const auto iw = juce::jmax (0, cardW - 44);
    // Text starts below the title row, which runs from 14 to 36 pixels under the card top.
    const auto y0 = cardBounds.getY() + 46;

    const auto lw = juce::jmin (110, iw);
    logoBounds = { x + iw - lw, y0, lw, logoHeight };

    // Leaves up to 18 pixels before the logo; the jmin keeps the width from going negative when
    // the card is narrow.
    const auto tw = iw - lw - juce::jmin (18, iw - lw);
    auto leftWidth = tw;
    auto rightX = x;
    auto rightWidth = 0;

    if (split < n)
    {
        leftWidth = juce::jmin (colW, tw);
        const auto gap = juce::jmin (18, tw - leftWidth);
        rightX = x + leftWidth + gap;
        rightWidth = tw - leftWidth - gap;
    }

    paragraphBounds.clear();
    auto columnX = x, columnWidth = leftWidth, y = y0, remaining = textH;

    // Each height and spacing is clipped to what is left of textH, so no paragraph runs past the
    // column. With textH 100, heights 60 and 50 and spacing 6, the second paragraph gets 34. At
    // the split, y and the remaining height reset for the right column.
    for (int i = 0; i < n; ++i)
    {
        if (i == split)
        {
            columnX = rightX;
            columnWidth = rightWidth;
            y = y0;
            remaining = textH;
        }

        const auto height = juce::jmin (paragraphs[(size_t) i].height, remaining);
        paragraphBounds.push_back ({ columnX, y, columnWidth, height });
        remaining -= height;
        const auto spacing = juce::jmin (paragraphSpacing, remaining);
        remaining -= spacing;
        y += height + spacing;
    }

    // The button row sits 10 pixels below the text, is 26 pixels tall and ends 18 pixels above the
    // card bottom. With no source address the CODE SOURCE rectangle is empty, so drawButton skips
    // it and no hit test matches it.
    juce::Rectangle<int> row { x, cardBounds.getY() + textH + 56, iw, 26 };
    closeBounds = row.removeFromRight (100);
    row.removeFromRight (10);
    licenceBounds = row.removeFromLeft (100);
    row.removeFromLeft (10);
    sourceBounds = hasSourceUrl ? row.removeFromLeft (120) : juce::Rectangle<int>();
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (kAboutBackdrop);

    const auto card = cardBounds.toFloat();
    g.setColour (kAboutCard);
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (kAccent.withAlpha (0.45f));
    g.drawRoundedRectangle (card.reduced (0.5f), 10.0f, 1.2f);

    const juce::Rectangle<int> titleRow { cardBounds.getX() + 22, cardBounds.getY() + 14,
                                          juce::jmax (0, cardBounds.getWidth() - 44), 22 };
    g.setColour (kAccent);
    g.setFont (makeFont (11.0f, true, 0.25f));
    g.drawText (productName.toUpperCase(), titleRow, juce::Justification::centredLeft, true);

    g.setColour (kMuted);
    g.setFont (makeFont (9.0f, false, 0.05f));
    g.drawText ("v" + version, titleRow, juce::Justification::centredRight, true);

    // Bounded by both vectors, so a paint before resized draws no text.
    for (size_t i = 0; i < layouts.size() && i < paragraphBounds.size(); ++i)
        layouts[i].draw (g, paragraphBounds[i].toFloat());

    if (logo.isValid())
    {
        // drawImage takes its opacity from the current colour, which is still the muted version
        // colour, so the opacity is reset first.
        g.setOpacity (1.0f);
        g.drawImage (logo, logoBounds.toFloat(), juce::RectanglePlacement::centred);
    }

    drawButton (g, licenceBounds, "LICENCE", false, hovered == 1);
    drawButton (g, sourceBounds, "CODE SOURCE", false, hovered == 2);
    drawButton (g, closeBounds, "FERMER", true, hovered == 3);
}

void AboutPanel::drawButton (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text,
                             bool primary, bool hover)
{
    // An empty rectangle means the button is absent, as CODE SOURCE is without a source address.
    if (bounds.isEmpty())
        return;

    const auto pill = bounds.toFloat().reduced (0.5f);
    // A corner of half the height gives round ends.
    const auto corner = pill.getHeight() * 0.5f;

    g.setColour (primary ? kAccent.withAlpha (hover ? 0.45f : 0.30f)
                         : kWhite.withAlpha (hover ? 0.10f : 0.05f));
    g.fillRoundedRectangle (pill, corner);

    g.setColour (primary ? kAccent : kWhite.withAlpha (0.25f));
    g.drawRoundedRectangle (pill, corner, 1.0f);

    g.setColour (kWhite);
    g.setFont (makeFont (9.5f, true, 0.15f));
    g.drawText (text, bounds.toFloat(), juce::Justification::centred, true);
}

void AboutPanel::setHovered (int newHovered)
{
    // Repaints only on a real change, since every mouse move lands here.
    if (newHovered == hovered)
        return;

    hovered = newHovered;
    repaint();
}

void AboutPanel::mouseMove (const juce::MouseEvent& e)
{
    // The first rectangle containing the point wins; outside all of them, the index is 0.
    if (licenceBounds.contains (e.x, e.y))
        setHovered (1);
    else if (sourceBounds.contains (e.x, e.y))
        setHovered (2);
    else if (closeBounds.contains (e.x, e.y))
        setHovered (3);
    else
        setHovered (0);
}

void AboutPanel::mouseExit (const juce::MouseEvent&)
{
    setHovered (0);
}

void AboutPanel::mouseDown (const juce::MouseEvent& e)
{
    // Every press lands here, as the panel covers the whole editor: none reaches the controls below.
    if (licenceBounds.contains (e.x, e.y))
    {
        if (openInBrowser)
            openInBrowser (juce::URL (licenceUrl));
    }
    else if (hasSourceUrl && sourceBounds.contains (e.x, e.y))
    {
        if (openInBrowser)
            openInBrowser (juce::URL (sourceUrl));
    }
    else if (closeBounds.contains (e.x, e.y))
    {
        close();
    }
    else if (! cardBounds.contains (e.x, e.y))
    {
        close();
    }
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();

    // Only a bare Escape or Return closes the panel. With Shift, Ctrl or Alt held, false is
    // returned so the key goes on to other handlers.
    if ((code != juce::KeyPress::escapeKey && code != juce::KeyPress::returnKey)
        || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    close();
    return true;
}

void AboutPanel::parentHierarchyChanged()
{
    // Focus can only be taken once the panel is on screen, so the grab waits for the next message.
    if (! isShowing())
        return;

    // The SafePointer becomes null if the panel is deleted before the message runs, and isShowing
    // is checked again because the panel may have been hidden in the meantime.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<AboutPanel> (this)]
    {
        if (safeThis != nullptr && safeThis->isShowing())
            safeThis->grabKeyboardFocus();
    });
}
