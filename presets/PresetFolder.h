#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Where user presets live and how a typed name becomes a preset file.

// Extension of a user preset file.
inline constexpr char presetFileExtension[] = ".vmpreset";

// ~/Library/Audio/Presets/Pellmarch/Vossmere. The first call in a process copies the presets of the
// maker's former folder (Kesvik/Vossmere beside it) when the new folder does not exist yet: its
// regular files and real sub-folders, as copyRegularContent does, so that a FIFO, a device or a
// link to a folder in there neither holds nor endlessly feeds the call. That copy aside, never
// creates the folder itself.
juce::File getPresetFolder();

// A preset name without the characters that a saved state cannot give back: control characters and
// the code points XML has no place for. The settings take every name through it, whatever its source
// (typed, a file's name, the factory bank, a random preset), so that the host's saved state always
// restores.
juce::String printablePresetName (const juce::String& name);

// The name a typed preset name is saved under: printable, trimmed, stripped of the characters that
// file names must not hold, and at most 128 characters. Empty when nothing usable was typed.
juce::String cleanPresetName (const juce::String& typedName);

// The name a preset file goes by in the bar, its menu and the settings: its file name, printable.
// The file itself keeps its name; a file that differs from another only in removed characters
// goes by the same name.
juce::String presetNameOfFile (const juce::File& file);

// Whether a cleaned name can name a preset file on every platform the plug-in runs on. Windows keeps
// its device names (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, with or without an
// extension) from files and drops a dot or space at the end of a name, so a preset saved under one
// of them would be no file, or another one; such names are refused everywhere alike.
bool isPortablePresetName (const juce::String& cleanName);

// Whether the file of a cleaned name has a name that this platform's file systems take: at most 255
// bytes of UTF-8 on Linux, 255 UTF-16 units on Windows, the extension included. The 128 characters
// a name keeps can take more than that: an accented letter is two bytes, an emoji four bytes or two
// units.
bool presetFileNameFits (const juce::String& cleanName);

// The file of a preset with a cleaned name: always directly inside the folder.
juce::File presetFileIn (const juce::File& folder, const juce::String& cleanName);

// The tree of a preset file's document, read by parseXmlTree from the file's bytes; an invalid tree
// when the file is missing, unreadable, no regular file (readRegularFile: never waits) or refused.
// A file far larger than any preset is refused without being read whole.
juce::ValueTree readPresetFile (const juce::File& file);

// Writes a preset document to a temporary file in the target's folder, then moves it over the target,
// so that a failed save never leaves a half-written preset behind.
bool writePresetFile (const juce::XmlElement& document, const juce::File& target);
