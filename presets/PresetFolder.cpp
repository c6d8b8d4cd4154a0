#include "presets/PresetFolder.h"

#include "engine/XmlText.h"
#include "presets/RegularFile.h"

#include <atomic>
#include <cstdint>

namespace
{
// The legacy folder is looked at by the first call in the process only.
std::atomic_flag legacyFolderChecked = ATOMIC_FLAG_INIT;
}

juce::File getPresetFolder()
{
    const auto presets = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                             .getChildFile ("Library/Audio/Presets");
    const auto folder = presets.getChildFile ("Pellmarch/Vossmere");

    if (! legacyFolderChecked.test_and_set())
    {
        const auto legacy = presets.getChildFile ("Kesvik/Vossmere");

        // Not JUCE's copyDirectoryTo, which reads a FIFO or a device in there as a file: it would
        // wait, or fill the disk, inside the first instance's constructor.
        if (legacy.isDirectory() && ! folder.exists())
            copyRegularContent (legacy, folder);
    }

    return folder;
}

juce::String printablePresetName (const juce::String& name)
{
    // Tab, line feed and carriage return would survive a saved state, but they are no part of a
    // name on one line, nor of a file name on Windows.
    const auto isPrintable = [] (juce::juce_wchar c) { return c >= 0x20 && isXmlCharacter ((std::uint64_t) c); };

    // The bar reads the name on every frame, and a restored one may run to tens of kilobytes: a
    // printable name is given back as it is, and any other is built in one pass.
    auto c = name.getCharPointer();

    while (! c.isEmpty() && isPrintable (*c))
        ++c;

    if (c.isEmpty())
        return name;

    juce::MemoryOutputStream printable (name.getNumBytesAsUTF8());
    printable.write (name.toRawUTF8(), (size_t) (c.getAddress() - name.toRawUTF8()));

    for (; ! c.isEmpty(); ++c)
        if (isPrintable (*c))
            printable.appendUTF8Char (*c);

    return printable.toUTF8();
}

juce::String cleanPresetName (const juce::String& typedName)
{
    return juce::File::createLegalFileName (printablePresetName (typedName).trim());
}

juce::String presetNameOfFile (const juce::File& file)
{
    return printablePresetName (file.getFileNameWithoutExtension());
}

bool isPortablePresetName (const juce::String& cleanName)
{
    if (cleanName.isEmpty() || cleanName.endsWithChar ('.') || cleanName.endsWithChar (' '))
        return false;

    // Windows reads the part before the first dot, less trailing spaces, as the device name; it
    // counts the superscript digits as digits too.
    const auto device = cleanName.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    if (device == "CON" || device == "PRN" || device == "AUX" || device == "NUL")
        return false;

    if (device.length() == 4 && (device.startsWith ("COM") || device.startsWith ("LPT")))
    {
        const auto digit = device[3];
        return ! ((digit >= '1' && digit <= '9') || digit == 0xb9 || digit == 0xb2 || digit == 0xb3);
    }

    return true;
}

bool presetFileNameFits (const juce::String& cleanName)
{
    constexpr size_t longestFileName = 255;
    const auto fileName = cleanName + presetFileExtension;

   #if JUCE_WINDOWS
    return juce::CharPointer_UTF16::getBytesRequiredFor (fileName.getCharPointer()) / 2 <= longestFileName;
   #else
    return fileName.getNumBytesAsUTF8() <= longestFileName;
   #endif
}

juce::File presetFileIn (const juce::File& folder, const juce::String& cleanName)
{
    return fileInside (folder, cleanName + presetFileExtension);
}

juce::ValueTree readPresetFile (const juce::File& file)
{
    // One byte more than the bound, so that a text that reaches past it is seen to.
    const auto bytes = readRegularFile (file, maxXmlTextBytes + 1);

    if (! bytes.has_value())
        return {};

    return parseXmlTree (static_cast<const char*> (bytes->getData()), bytes->getSize());
}

bool writePresetFile (const juce::XmlElement& document, const juce::File& target)
{
    // JUCE would name the temporary file after the target, through getChildFile again; a fixed
    // prefix keeps it inside the folder whatever the preset is called.
    const auto folder = target.getParentDirectory();
    juce::TemporaryFile temporary (target, folder.getNonexistentChildFile (".saving", ".tmp", false));

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return false;

        document.writeTo (out, {});
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
