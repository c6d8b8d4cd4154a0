#include "editor/PresetBar.h"

#include "editor/DirectPixels.h"
#include "editor/Palette.h"
#include "engine/VossmereAudioProcessor.h"
#include "presets/PresetFolder.h"

#include <array>
#include <utility>
#include <optional>
#include <vector>

namespace
{
// Pip positions per face, relative to the dice's centre in units of the pip spacing. Face n uses the
// first n pairs of row n; row 0 is never read.
constexpr float kDicePips[7][6][2] {
    {},
    { { 0, 0 } },
    { { -1, -1 }, { 1, 1 } },
    { { -1, -1 }, { 0, 0 }, { 1, 1 } },
    { { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } },
    { { -1, -1 }, { 1, -1 }, { 0, 0 }, { -1, 1 }, { 1, 1 } },
    { { -1, -1 }, { 1, -1 }, { -1, 0 }, { 1, 0 }, { -1, 1 }, { 1, 1 } },
};

constexpr float kFlashDecay = 0.82f;
constexpr float kFlashEnd = 0.001f;

constexpr int kFirstFileId = 100;
constexpr int kSaveId = 1000;
constexpr int kFolderId = 1001;
constexpr int kRandomId = 1002;

// User files take the ids from 100 up to the commands' 1000; files beyond that are left out of
// the menu (stepping still reaches them).
constexpr int kMaxMenuFiles = kSaveId - kFirstFileId;

// Draws each piece through Graphics as it comes: the plain drawing.
struct GraphicsCanvas
{
    juce::Graphics& g;

    void fill (const juce::Path& path, juce::Colour colour, const juce::AffineTransform& transform = {})
    {
        g.setColour (colour);
        g.fillPath (path, transform);
    }

    void stroke (const juce::Path& path, const juce::PathStrokeType& type, juce::Colour colour,
                 const juce::AffineTransform& transform = {})
    {
        g.setColour (colour);
        g.strokePath (path, type, transform);
    }

    void text (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (text, area, juce::Justification::centred, true);
    }
};

// What Graphics::fillRoundedRectangle, drawRoundedRectangle and fillEllipse fill or stroke.
juce::Path roundedRectangle (juce::Rectangle<float> area, float cornerSize)
{
    juce::Path path;
    path.addRoundedRectangle (area, cornerSize);
    return path;
}

juce::Path ellipse (juce::Rectangle<float> area)
{
    juce::Path path;
    path.addEllipse (area);
    return path;
}

juce::Path chevron (juce::Point<float> centre, float direction)
{
    juce::Path path;
    path.startNewSubPath (centre.x - 1.5f * direction, centre.y - 4.0f);
    path.lineTo (centre.x + 2.0f * direction, centre.y);
    path.lineTo (centre.x - 1.5f * direction, centre.y + 4.0f);
    return path;
}
} // namespace

// The bar as it was last drawn, for one state: each solid piece kept as the path Graphics would
// fill (strokes already made into outlines), the texts as they go through Graphics. The bar is
// translucent over a background that moves, so it is blended afresh at every paint.
//
// The renderer builds a shape's edge table over the clip's bounds, and ends a shape 1/256 px short
// of their right edge; where a bubble repaints a few pixels of the bar, a piece it touches is built
// that way over those pixels. Where the whole bar is repainted, the pieces' edge tables are kept
// for the place the bar has in the target's pixels (which moves with the area a window repaints).
struct PresetBar::KeptPicture
{
    struct Piece
    {
        juce::Path path;                 // empty for a text
        juce::AffineTransform transform; // from the bar's coordinates, before g's
        juce::Colour colour;
        juce::String text;
        juce::Rectangle<float> area;
        const juce::Font* font = nullptr;
        std::optional<juce::EdgeTable> table; // for `tablesTransform`, when made
        juce::Rectangle<int> reach;           // what the table can touch
    };

    // What the pieces depend on: the state, and g's scale, but not where the bar is.
    struct Key
    {
        std::array<float, 4> scale;
        float pixelScale;
        juce::Rectangle<int> bounds;
        int hoverZone, diceFace;
        float flash;
        juce::String name;

        bool operator== (const Key& o) const
        {
            return scale == o.scale && pixelScale == o.pixelScale && bounds == o.bounds && hoverZone == o.hoverZone
                && diceFace == o.diceFace && flash == o.flash && name == o.name;
        }
    };

    static Key keyOf (const PresetBar& bar, juce::Graphics& g, const juce::AffineTransform& toTarget)
    {
        return { { toTarget.mat00, toTarget.mat01, toTarget.mat10, toTarget.mat11 },
                 g.getInternalContext().getPhysicalPixelScaleFactor(), bar.getLocalBounds(), bar.hoverZone,
                 bar.diceFace, bar.flash, bar.displayedName };
    }

    explicit KeptPicture (const Key& k) : key (k) {}

    // The canvas side: what Graphics would fill, kept.
    void fill (const juce::Path& path, juce::Colour colour, const juce::AffineTransform& transform = {})
    {
        if (! path.isEmpty())
            pieces.push_back ({ path, transform, colour, {}, {}, nullptr, std::nullopt, {} });
    }

    void stroke (const juce::Path& path, const juce::PathStrokeType& type, juce::Colour colour,
                 const juce::AffineTransform& transform = {})
    {
        juce::Path outline;
        type.createStrokedPath (outline, path, transform, key.pixelScale);
        fill (outline, colour);
    }

    void text (const juce::String& text, juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour)
    {
        pieces.push_back ({ {}, {}, colour, text, area, &font, std::nullopt, {} });
    }

    void paint (juce::Graphics& g, DirectPixels& pixels)
    {
        GraphicsCanvas through { g };
        const auto& toTarget = pixels.transform();
        const auto clip = pixels.clipBounds();
        const auto bar = key.bounds.toFloat().transformedBy (toTarget).getSmallestIntegerContainer();

        if (! tablesTransform.has_value() || *tablesTransform != toTarget)
        {
            if (clip.contains (bar))
            {
                for (auto& piece : pieces)
                    if (! piece.path.isEmpty())
                    {
                        const auto t = piece.transform.followedBy (toTarget);
                        piece.table.emplace (bar, piece.path, t);
                        piece.reach = piece.path.getBoundsTransformed (t).getSmallestIntegerContainer();
                    }

                tablesTransform = toTarget;
            }
        }

        const auto tablesHere = tablesTransform.has_value() && *tablesTransform == toTarget;

        for (auto& piece : pieces)
        {
            if (piece.path.isEmpty())
            {
                through.text (piece.text, piece.area, *piece.font, piece.colour);
                continue;
            }

            if (tablesHere && clip.contains (piece.reach)
                && (clip.getRight() > piece.reach.getRight() || clip.getRight() == bar.getRight()))
            {
                pixels.fillEdgeTable (std::as_const (*piece.table), RowColours (piece.colour));
                continue;
            }

            const auto t = piece.transform.followedBy (toTarget);

            if (piece.path.getBoundsTransformed (t).getSmallestIntegerContainer().intersects (clip))
            {
                juce::EdgeTable clipped (clip, piece.path, t);
                pixels.fillEdgeTable (clipped, RowColours (piece.colour));
            }
        }
    }

    const Key key;
    std::vector<Piece> pieces;
    std::optional<juce::AffineTransform> tablesTransform;
};

PresetBar::PresetBar (VossmereAudioProcessor& processor)
    : audioProcessor (processor),
      displayedName (processor.presetManager.getCurrentPresetName()),
      nameFont (makeFont (11.5f, true, 0.03f)),
      saveFont (makeFont (9.5f, true, 0.15f))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

PresetBar::~PresetBar() = default;

void PresetBar::mouseMove (const juce::MouseEvent& e)
{
    const auto zone = zoneAt (e.getPosition());

    if (zone != hoverZone)
    {
        hoverZone = zone;
        repaint();
    }
}

void PresetBar::mouseExit (const juce::MouseEvent&)
{
    hoverZone = 0;
    repaint();
}

void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    switch (zoneAt (e.getPosition()))
    {
        case 1: stepPreset (-1); break;
        case 2: showPresetMenu(); break;
        case 3: stepPreset (+1); break;
        case 4: showSaveDialog(); break;
        case 5: rollDice(); break;
        default: break;
    }
}

void PresetBar::resized()
{
    auto area = getLocalBounds();
    const auto h = area.getHeight();

    diceBounds = area.removeFromRight (h + 4);
    area.removeFromRight (6);
    saveBounds = area.removeFromRight (54);
    area.removeFromRight (8);
    prevBounds = area.removeFromLeft (h);
    nextBounds = area.removeFromRight (h);
    nameBounds = area.reduced (3, 0);
}

int PresetBar::zoneAt (juce::Point<int> position) const
{
    const std::pair<const juce::Rectangle<int>&, int> zones[] {
        { prevBounds, 1 }, { nextBounds, 3 }, { nameBounds, 2 }, { saveBounds, 4 }, { diceBounds, 5 },
    };

    for (const auto& [bounds, zone] : zones)
        if (bounds.contains (position))
            return zone;

    return 0;
}

juce::Rectangle<int> PresetBar::getZoneBounds (int zone) const
{
    switch (zone)
    {
        case 1: return prevBounds;
        case 2: return nameBounds;
        case 3: return nextBounds;
        case 4: return saveBounds;
        case 5: return diceBounds;
        default: return {};
    }
}

void PresetBar::refresh()
{
    const auto name = audioProcessor.presetManager.getCurrentPresetName();
    const auto changed = name != displayedName;
    displayedName = name;

    if (flash > kFlashEnd)
    {
        flash *= kFlashDecay;
        repaint();
    }
    else if (changed)
    {
        repaint();
    }
}

void PresetBar::stepPreset (int delta)
{
    auto& presets = audioProcessor.presetManager;
    const auto numFactory = (int) PresetManager::getFactoryPresets().size();
    const auto files = presets.getUserPresetFiles();
    const auto total = numFactory + files.size();

    auto current = -1;

    if (presets.currentFactoryIndex >= 0)
    {
        current = presets.currentFactoryIndex;
    }
    else
    {
        const auto name = presets.getCurrentPresetName();

        for (int i = 0; i < files.size(); ++i)
            if (presetNameOfFile (files.getReference (i)) == name)
                current = numFactory + i;
    }

    // A file that cannot be read is passed over, so that a step never sticks on it; the step lands on
    // the next preset in its direction that loads, and never comes back round to the current one.
    auto target = current >= 0 ? (current + delta + total) % total
                               : (delta > 0 ? 0 : total - 1);
    const auto candidates = current >= 0 ? total - 1 : total;

    for (int tried = 0; tried < candidates; ++tried, target = (target + delta + total) % total)
    {
        if (target < numFactory)
        {
            presets.loadFactoryPreset (target);
            break;
        }

        if (presets.loadPresetFile (files[target - numFactory]))
            break;
    }

    refresh();
}

void PresetBar::rollDice()
{
    audioProcessor.presetManager.randomise();
    flash = 1.0f;
    diceFace = juce::Random::getSystemRandom().nextInt (juce::Range<int> (1, 7));
    refresh();
}

template <typename Canvas>
void PresetBar::drawButtonBackground (Canvas& canvas, juce::Rectangle<int> bounds, bool hover, bool accent) const
{
    const auto r = bounds.toFloat().reduced (0.5f);
    const auto corner = r.getHeight() / 2.0f;

    canvas.fill (roundedRectangle (r, corner), kWhite.withAlpha (hover ? 0.09f : 0.045f));
    canvas.stroke (roundedRectangle (r, corner), juce::PathStrokeType (1.0f),
                   accent ? kAccent.withAlpha (hover ? 0.9f : 0.5f) : kWhite.withAlpha (hover ? 0.2f : 0.1f));
}

template <typename Canvas>
void PresetBar::drawPieces (Canvas& canvas) const
{
    for (const auto& [zone, direction, bounds] : { std::tuple { 1, -1.0f, prevBounds }, std::tuple { 3, 1.0f, nextBounds } })
    {
        const auto hover = hoverZone == zone;
        drawButtonBackground (canvas, bounds, hover, false);
        canvas.stroke (chevron (bounds.getCentre().toFloat(), direction),
                       juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                       hover ? kWhite : kAccent);
    }

    canvas.fill (roundedRectangle (nameBounds.toFloat(), 5.0f), juce::Colour (0xaa020a0e));
    canvas.stroke (roundedRectangle (nameBounds.toFloat().reduced (0.5f), 5.0f), juce::PathStrokeType (1.0f),
                   hoverZone == 2 ? kAccent.withAlpha (0.7f) : kWhite.withAlpha (0.1f));

    canvas.text (displayedName,
                 juce::Rectangle<int> (nameBounds.getX() + 12, nameBounds.getY(), juce::jmax (0, nameBounds.getWidth() - 36),
                                       nameBounds.getHeight()).toFloat(),
                 nameFont, kWhite);

    const auto ax = (float) (nameBounds.getRight() - 12);
    const auto cy = nameBounds.toFloat().getCentreY();
    juce::Path mark;
    mark.startNewSubPath (ax - 3.0f, cy - 1.5f);
    mark.lineTo (ax, cy + 1.5f);
    mark.lineTo (ax + 3.0f, cy - 1.5f);
    canvas.stroke (mark, juce::PathStrokeType (1.2f), kMuted);

    const auto saveHover = hoverZone == 4;
    drawButtonBackground (canvas, saveBounds, saveHover, true);
    canvas.text ("SAVE", saveBounds.toFloat(), saveFont, saveHover ? kWhite : kAccent);

    const auto diceHover = hoverZone == 5;
    const auto centre = diceBounds.toFloat().getCentre();
    const auto s = (float) (diceBounds.getHeight() - 8);
    const auto turn = juce::AffineTransform::rotation (flash * 6.2831855f, centre.x, centre.y);

    juce::Path body;
    body.addRoundedRectangle (centre.x - s / 2.0f, centre.y - s / 2.0f, s, s, 4.0f);
    canvas.fill (body, kCoral.withAlpha (diceHover ? 0.35f : 0.18f), turn);
    canvas.stroke (body, juce::PathStrokeType (1.3f), diceHover ? kCoral : kCoral.withAlpha (0.8f), turn);

    for (int i = 0; i < diceFace; ++i)
    {
        const auto* pip = kDicePips[diceFace][i];
        const auto p = juce::Point<float> (centre.x + 0.26f * s * pip[0], centre.y + 0.26f * s * pip[1])
                           .transformedBy (turn);
        canvas.fill (ellipse ({ p.x - 1.4f, p.y - 1.4f, 2.8f, 2.8f }), kWhite);
    }
}

void PresetBar::paint (juce::Graphics& g)
{
    // Drawn again whenever something under the translucent bar moves (a bubble rising, the glow),
    // so its shapes are kept and only blended afresh.
    if (DirectPixels pixels { g }; cachedDrawing && pixels)
    {
        const auto key = KeptPicture::keyOf (*this, g, pixels.transform());

        if (kept == nullptr || ! (kept->key == key))
        {
            kept = std::make_unique<KeptPicture> (key);
            drawPieces (*kept);
        }

        kept->paint (g, pixels);
        return;
    }

    GraphicsCanvas canvas { g };
    drawPieces (canvas);
}

juce::PopupMenu PresetBar::buildPresetMenu (const juce::Array<juce::File>& files) const
{
    const auto& presets = audioProcessor.presetManager;
    const auto& factory = PresetManager::getFactoryPresets();
    const auto currentName = presets.getCurrentPresetName();

    juce::PopupMenu menu;
    menu.addSectionHeader ("PRESETS D'USINE");

    for (int i = 0; i < (int) factory.size(); ++i)
        menu.addItem (i + 1, factory[(size_t) i].name, true, presets.currentFactoryIndex == i);

    menu.addSectionHeader ("MES PRESETS");

    if (files.isEmpty())
        menu.addItem (-1, "(aucun pour l'instant, clique sur SAVE)", false, false);

    for (int i = 0; i < juce::jmin (files.size(), kMaxMenuFiles); ++i)
    {
        const auto text = presetNameOfFile (files.getReference (i));
        menu.addItem (kFirstFileId + i, text, true, presets.currentFactoryIndex < 0 && text == currentName);
    }

    menu.addSeparator();
    menu.addItem (kSaveId, juce::String::fromUTF8 ("Enregistrer les réglages actuels..."), true, false);
    menu.addItem (kRandomId, "Random (tout au hasard)", true, false);
    menu.addItem (kFolderId, "Ouvrir le dossier des presets", true, false);
    return menu;
}

void PresetBar::showPresetMenu()
{
    const auto files = audioProcessor.presetManager.getUserPresetFiles();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (nameBounds.getWidth());

    buildPresetMenu (files).showMenuAsync (options, [bar = SafePointer<PresetBar> (this), files] (int result)
                                           { handleMenuResult (bar, files, result); });
}

void PresetBar::handleMenuResult (SafePointer<PresetBar> bar, const juce::Array<juce::File>& files, int result)
{
    if (bar == nullptr || result < 1)
        return;

    auto& presets = bar->audioProcessor.presetManager;

    if (result < kFirstFileId)
        presets.loadFactoryPreset (result - 1);
    else if (result < kSaveId)
        presets.loadPresetFile (files[result - kFirstFileId]);
    else if (result == kSaveId)
        bar->showSaveDialog();
    else if (result == kFolderId && bar->revealFolder)
        bar->revealFolder (getPresetFolder());
    else if (result == kRandomId)
        bar->rollDice();

    bar->refresh();
}

std::unique_ptr<juce::AlertWindow> PresetBar::createSaveDialog()
{
    auto dialog = std::make_unique<juce::AlertWindow> ("Enregistrer le preset", "Nom du preset :",
                                                       juce::MessageBoxIconType::NoIcon, this);

    // A random preset's name is no name to keep: the user is asked for one instead.
    const auto name = audioProcessor.presetManager.getCurrentPresetName();
    dialog->addTextEditor ("name", name.startsWith ("Random") ? juce::String() : name, {}, false);

    dialog->addButton ("Enregistrer", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Annuler", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return dialog;
}

void PresetBar::showSaveDialog()
{
    // The dialog deletes itself once its callback has run.
    auto* dialog = createSaveDialog().release();
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create ([bar = SafePointer<PresetBar> (this), dialog] (int result)
                                                                  { handleSaveDialogResult (bar, dialog, result); }),
                             true);
}

void PresetBar::handleSaveDialogResult (SafePointer<PresetBar> bar, juce::AlertWindow* dialog, int result)
{
    if (result != 1 || bar == nullptr)
        return;

    const auto typed = dialog->getTextEditorContents ("name");

    // A blank name is no save to report; any other save that did not happen, the user must hear of.
    if (! bar->audioProcessor.presetManager.saveUserPreset (typed) && cleanPresetName (typed).isNotEmpty())
        bar->createSaveFailedMessage (cleanPresetName (typed)).release()->enterModalState (true, nullptr, true);

    bar->refresh();
}

std::unique_ptr<juce::AlertWindow> PresetBar::createSaveFailedMessage (const juce::String& cleanName)
{
    // A long name may hold no space to wrap at and would run out of the box; its start tells it.
    constexpr int longestShownName = 40;
    const auto shownName = cleanName.length() > longestShownName
                               ? cleanName.substring (0, longestShownName) + juce::String::fromUTF8 ("\xe2\x80\xa6")
                               : cleanName;
    const auto quoted = juce::String::fromUTF8 ("«\xc2\xa0") + shownName + juce::String::fromUTF8 ("\xc2\xa0»");
    juce::String message;

    // Asked in the order the save asks them, so that the reason given is the one it refused the name for.
    if (! isPortablePresetName (cleanName))
        message = "Le nom " + quoted
                + juce::String::fromUTF8 (" ne peut pas servir de nom de fichier : Windows le réserve, ou refuse "
                                          "un nom qui finit par un point. Choisis-en un autre.");
    else if (! presetFileNameFits (cleanName))
        message = "Le nom " + quoted
                + juce::String::fromUTF8 (" est trop long pour un nom de fichier (certains caractères, comme les "
                                          "émojis, y comptent pour plusieurs). Choisis un nom plus court.");
    else
        message = "Le preset " + quoted
                + juce::String::fromUTF8 (" n'a pas pu être écrit dans le dossier des presets. Vérifie que ce "
                                          "dossier est accessible en écriture et que le disque n'est pas plein.");

    auto box = std::make_unique<juce::AlertWindow> ("Enregistrement impossible", message,
                                                    juce::MessageBoxIconType::WarningIcon, this);
    box->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    return box;
}
