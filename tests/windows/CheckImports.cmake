# Fails when the Windows bundle imports a DLL that Windows itself does not ship: hosts load plug-ins
# with a plain LoadLibraryW, which finds no DLL placed beside the module.
# cmake -DOBJDUMP=<objdump> -DMODULE=<Vossmere.vst3> -P CheckImports.cmake
cmake_minimum_required(VERSION 3.22)
set(system_dlls
    advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 gdiplus hid imm32
    kernel32 msvcrt ole32 oleaut32 rpcrt4 setupapi shell32 shlwapi user32 uxtheme version wininet
    winmm ws2_32 wsock32)

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE dump RESULTS_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} could not read ${MODULE}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(NOT imports)
    message(FATAL_ERROR "no imports found in ${MODULE}")
endif()

foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: (.+)\\.[dD][lL][lL]" "\\1" dll "${line}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls)
        list(APPEND foreign "${dll}.dll")
    endif()
endforeach()

if(foreign)
    message(FATAL_ERROR "the module imports DLLs that Windows does not ship: ${foreign}")
endif()
