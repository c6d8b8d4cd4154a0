# What the Windows x64 bundle needs beyond the shared build (toolchain: cmake/mingw-w64-x86_64.cmake).

# Debian's JUCE leaves out its bundled image and compression code and links the system's libraries,
# which on Linux come from pkg-config and on Windows from here: zlib from libz-mingw-w64-dev, libpng
# and libjpeg-turbo built statically from Debian's sources by scripts/windows-deps.sh. expat, which
# reads the state and preset XML, is the system's shared library on Linux and comes from the same
# script here.
set(VOSSMERE_WINDOWS_DEPS "${PROJECT_SOURCE_DIR}/build/windows-deps/prefix"
    CACHE PATH "Static MinGW libpng, libjpeg-turbo and expat (scripts/windows-deps.sh)")

foreach(library png16 jpeg expat)
    set(path "${VOSSMERE_WINDOWS_DEPS}/lib/lib${library}.a")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "${path} is missing: run scripts/windows-deps.sh first")
    endif()
    list(APPEND VOSSMERE_STATIC_LIBRARIES "${path}")
endforeach()

find_library(VOSSMERE_MINGW_ZLIB NAMES libz.a REQUIRED)

# Without XML_STATIC, expat.h declares its functions as imported from a DLL.
target_include_directories(Vossmere PRIVATE "${VOSSMERE_WINDOWS_DEPS}/include")
target_compile_definitions(Vossmere PRIVATE XML_STATIC)
target_link_libraries(Vossmere PRIVATE ${VOSSMERE_STATIC_LIBRARIES} "${VOSSMERE_MINGW_ZLIB}")

# Windows programs run under Wine: headless, quiet, in a throw-away prefix inside this build folder.
find_program(VOSSMERE_WINE64 NAMES wine64 PATHS /usr/lib/wine)
if(VOSSMERE_WINE64)
    set(VOSSMERE_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
endif()
