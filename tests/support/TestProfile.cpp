#include "tests/support/TestProfile.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

// On Windows the preset folder lies under the shell's profile folder (CSIDL_PROFILE), which no
// environment variable moves. Windows test executables are linked with
// --wrap=__imp_SHGetSpecialFolderPathW, so JUCE's special-folder lookups come here first: the
// profile folder is the one a test set, every other folder the shell's own.
namespace
{
using FolderLookup = BOOL (WINAPI*) (HWND, LPWSTR, int, BOOL);

std::wstring testProfile;

BOOL WINAPI lookUpFolder (HWND window, LPWSTR path, int folder, BOOL create);
} // namespace

extern "C"
{
extern FolderLookup __real___imp_SHGetSpecialFolderPathW;
FolderLookup __wrap___imp_SHGetSpecialFolderPathW = lookUpFolder;
}

namespace
{
BOOL WINAPI lookUpFolder (HWND window, LPWSTR path, int folder, BOOL create)
{
    if ((folder & 0xff) == CSIDL_PROFILE && ! testProfile.empty() && testProfile.size() < MAX_PATH)
    {
        testProfile.copy (path, testProfile.size());
        path[testProfile.size()] = 0;
        return TRUE;
    }

    return __real___imp_SHGetSpecialFolderPathW (window, path, folder, create);
}
} // namespace

juce::String getTestProfileFolder()
{
    return juce::String (testProfile.c_str());
}

void setTestProfileFolder (const juce::String& folder)
{
    testProfile = folder.toWideCharPointer();
}
