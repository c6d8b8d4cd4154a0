#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VossmereAudioProcessor;

// The strip at the top of the editor: previous and next buttons around the name box, then SAVE and
// the dice. Which preset is current belongs to the preset manager; the bar only mirrors its name,
// and the editor's timer keeps the mirror fresh through refresh(), whoever changed the preset.
class PresetBar : public juce::Component
{
public:
    explicit PresetBar (VossmereAudioProcessor& processor);
    ~PresetBar() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Re-reads the preset name and steps the dice animation; the editor calls it on every tick.
    void refresh();

    // Steps through factory presets then user files, wrapping at both ends and passing over files
    // that cannot be read; delta is -1 or +1.
    void stepPreset (int delta);

    // A random preset, with the dice turning and showing a fresh face.
    void rollDice();

    // 0 for none (the gaps between the pieces included), else 1 previous, 2 name box, 3 next,
    // 4 SAVE, 5 dice.
    int zoneAt (juce::Point<int> position) const;
    juce::Rectangle<int> getZoneBounds (int zone) const;

    void showPresetMenu();
    void showSaveDialog();

    // The menu as the current state would show it, for the user files given. Ids: factory presets
    // 1 to 10, user files from 100, commands 1000 (save), 1001 (folder), 1002 (random).
    juce::PopupMenu buildPresetMenu (const juce::Array<juce::File>& files) const;

    // The save dialog, built but not shown.
    std::unique_ptr<juce::AlertWindow> createSaveDialog();

    // What the user is told, in the save dialog's language and look, when a save did not happen;
    // built but not shown.
    std::unique_ptr<juce::AlertWindow> createSaveFailedMessage (const juce::String& cleanName);

    // Both results may arrive after the host has closed the editor, so the bar is reached only
    // through the safe pointer. `files` is the list the menu showed: an id names the file the user
    // saw, whatever happened to the folder meanwhile.
    static void handleMenuResult (juce::Component::SafePointer<PresetBar> bar,
                                  const juce::Array<juce::File>& files, int result);
    static void handleSaveDialogResult (juce::Component::SafePointer<PresetBar> bar,
                                        juce::AlertWindow* dialog, int result);

    // Shows a folder in the file manager. Replaceable so that tests never launch one.
    std::function<void (const juce::File&)> revealFolder = [] (const juce::File& folder) { folder.revealToUser(); };

    const juce::String& getDisplayedName() const noexcept { return displayedName; }
    float getFlash() const noexcept { return flash; }
    int getDiceFace() const noexcept { return diceFace; }

    // Off, every paint draws the bar through its Graphics, keeping nothing: the reference the kept
    // drawing is tested against. On by default.
    void setCachedDrawing (bool shouldCache) noexcept { cachedDrawing = shouldCache; }

private:
    struct KeptPicture;

    // The bar's drawing, piece by piece in order, onto a canvas that draws through Graphics or keeps
    // what it would draw.
    template <typename Canvas>
    void drawPieces (Canvas& canvas) const;

    template <typename Canvas>
    void drawButtonBackground (Canvas& canvas, juce::Rectangle<int> bounds, bool hover, bool accent) const;

    VossmereAudioProcessor& audioProcessor;
    juce::Rectangle<int> prevBounds, nameBounds, nextBounds, saveBounds, diceBounds;
    int hoverZone = 0;
    juce::String displayedName;
    float flash = 0.0f;
    int diceFace = 5;
    const juce::Font nameFont, saveFont;
    bool cachedDrawing = true;
    std::unique_ptr<KeptPicture> kept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
