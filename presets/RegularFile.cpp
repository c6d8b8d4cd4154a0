#include "presets/RegularFile.h"

#include <algorithm>
#include <utility>
#include <vector>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
#if ! JUCE_WINDOWS
// A regular file opened for reading, or nothing. The path is looked at first, so that no FIFO or
// device is ever opened on purpose (opening one may wait, or do something); the opened file is
// looked at again, since the path may lead elsewhere by then, and opening without blocking keeps a
// FIFO swapped in meanwhile from holding the open.
class OpenedRegularFile
{
public:
    explicit OpenedRegularFile (const juce::File& file)
    {
        const auto* path = file.getFullPathName().toRawUTF8();
        struct stat info;

        if (stat (path, &info) != 0 || ! S_ISREG (info.st_mode))
            return;

        descriptor = open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

        if (descriptor < 0 || fstat (descriptor, &info) != 0)
        {
            failed = true;
        }
        else if (S_ISREG (info.st_mode))
        {
            size = (juce::int64) info.st_size;
            return;
        }

        closeDescriptor();
    }

    ~OpenedRegularFile() { closeDescriptor(); }

    bool isOpen() const noexcept { return descriptor >= 0; }

    // The number of bytes read, 0 at the end of the file, -1 on an error.
    ssize_t read (void* buffer, size_t numBytes) const
    {
        for (;;)
        {
            const auto count = ::read (descriptor, buffer, numBytes);

            if (count >= 0 || errno != EINTR)
                return count;
        }
    }

    // A regular file was there but could not be opened: unlike a file of another kind, a failure.
    bool failed = false;
    // The size when opened: a file that grows meanwhile is read no further.
    juce::int64 size = 0;

private:
    void closeDescriptor()
    {
        if (descriptor >= 0)
            close (descriptor);

        descriptor = -1;
    }

    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (OpenedRegularFile)
};

bool writeFileFrom (const OpenedRegularFile& in, const juce::File& target)
{
    juce::FileOutputStream out (target);

    if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
        return false;

    constexpr size_t bufferSize = 1 << 16;
    juce::HeapBlock<char> buffer (bufferSize);

    for (auto remaining = in.size; remaining > 0;)
    {
        const auto count = in.read (buffer, (size_t) std::min (remaining, (juce::int64) bufferSize));

        if (count < 0)
            return false;

        if (count == 0)
            break;

        if (! out.write (buffer, (size_t) count))
            return false;

        remaining -= count;
    }

    out.flush();
    return out.getStatus().wasOk();
}
#endif

// Returns false only when a regular file could not be copied; anything else is skipped.
bool copyRegularFile (const juce::File& source, const juce::File& target)
{
   #if JUCE_WINDOWS
    return source.copyFileTo (target);
   #else
    const OpenedRegularFile in (source);

    if (! in.isOpen())
        return ! in.failed;

    if (writeFileFrom (in, target))
        return true;

    // No half copy stays behind to be listed as a preset.
    target.deleteFile();
    return false;
   #endif
}

bool isRealFolder (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.isDirectory() && ! file.isSymbolicLink();
   #else
    struct stat info;
    return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
   #endif
}
} // namespace

juce::File fileInside (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
}

bool isRegularFile (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info;
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock bytes;

   #if JUCE_WINDOWS
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    in.readIntoMemoryBlock (bytes, (ssize_t) maxBytes);
   #else
    const OpenedRegularFile in (file);

    if (! in.isOpen())
        return std::nullopt;

    // Read to the end rather than to the size seen on opening, so that a file that grew since is
    // still seen to reach past maxBytes.
    size_t total = 0;

    while (total < maxBytes)
    {
        const auto chunk = std::min (maxBytes - total, (size_t) 1 << 16);
        bytes.ensureSize (total + chunk);
        const auto count = in.read (static_cast<char*> (bytes.getData()) + total, chunk);

        if (count < 0)
            return std::nullopt;

        if (count == 0)
            break;

        total += (size_t) count;
    }

    bytes.setSize (total);
   #endif

    return bytes;
}

bool copyRegularContent (const juce::File& folder, const juce::File& target)
{
    // The folders still to copy, the next one last: a loop rather than a recursion, so that however
    // deep the folder goes the copy needs no more of the calling thread's stack, which may be a
    // host's small one.
    std::vector<std::pair<juce::File, juce::File>> pending { { folder, target } };

    while (! pending.empty())
    {
        const auto [source, destination] = pending.back();
        pending.pop_back();

        if (destination.createDirectory().failed())
            return false;

        juce::Array<juce::File> folders;

        // Files first, then sub-folders, as JUCE's own copy does.
        for (const auto& entry : source.findChildFiles (juce::File::findFilesAndDirectories, false))
        {
            if (isRealFolder (entry))
                folders.add (entry);
            else if (isRegularFile (entry) && ! copyRegularFile (entry, fileInside (destination, entry.getFileName())))
                return false;
        }

        for (int i = folders.size(); --i >= 0;)
        {
            const auto& subFolder = folders.getReference (i);
            pending.emplace_back (subFolder, fileInside (destination, subFolder.getFileName()));
        }
    }

    return true;
}
