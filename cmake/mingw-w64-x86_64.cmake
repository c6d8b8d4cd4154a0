# Cross-builds the Windows x64 bundle with Debian's mingw-w64 (posix threads). JUCE's CMake package
# and its juceaide stay the build machine's own: juceaide runs here during the build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(VOSSMERE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VOSSMERE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VOSSMERE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VOSSMERE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VOSSMERE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Outside the root path, so named directly.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "The build machine's JUCE package")

# Hosts load a plug-in with a plain LoadLibraryW, which looks for no DLL beside the module: the C and
# C++ runtimes, winpthread and zlib are linked in, so only Windows' own DLLs are imported. -static
# also makes -lz pick libz.a rather than the import library.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endforeach()

# A release module carries no symbol table or debug sections, as a native Windows build would not.
foreach(kind SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_RELEASE_INIT "-s")
endforeach()
