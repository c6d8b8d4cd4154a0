# JUCE's VST3 client reads the section it appends to the component state trusting every length in it,
# so a crafted project could crash the host. The client is compiled from a copy patched here, at
# configure time, so that a state whose section fails engine/vst3/ComponentStateCheck.h is refused
# whole before the client reads any of it: the refusal needs the client's own control flow (its
# stream readers and setState's answer), which a proxy around the component would not hold, since a
# host that queries the component for another interface and back gets JUCE's object. Each hunk
# names JUCE's exact text, which must occur once (JUCE is pinned at 7.0.5); anything else stops the
# configure. The copy also reads engine/vst3/JuceClientEntry.h first, which renames the client's
# factory entry point for engine/vst3/PluginFactory.cpp.

set(VOSSMERE_JUCE_CLIENT "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(VOSSMERE_JUCE_CLIENT_ENTRY "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set(VOSSMERE_PATCHED_CLIENT "${CMAKE_BINARY_DIR}/juce-vst3-client/juce_audio_plugin_client_VST3.cpp")

file(READ "${VOSSMERE_JUCE_CLIENT}" vossmere_client_text)
string(REPLACE "\r\n" "\n" vossmere_client_text "${vossmere_client_text}")

function(vossmere_patch_client hunk old new)
    string(FIND "${vossmere_client_text}" "${old}" first)
    string(FIND "${vossmere_client_text}" "${old}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "${VOSSMERE_JUCE_CLIENT} is not JUCE 7.0.5's: the text of hunk \"${hunk}\" "
                            "does not occur exactly once")
    endif()

    string(REPLACE "${old}" "${new}" patched "${vossmere_client_text}")
    set(vossmere_client_text "${patched}" PARENT_SCOPE)
endfunction()

# The copy lives in the build tree, where the client's relative includes would not resolve.
vossmere_patch_client("utility includes" [==[
#include "../utility/juce_CheckSettingMacros.h"
#include "../utility/juce_IncludeSystemHeaders.h"
#include "../utility/juce_IncludeModuleHeaders.h"
#include "../utility/juce_WindowsHooks.h"
#include "../utility/juce_LinuxMessageThread.h"
]==] [==[
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_plugin_client/utility/juce_WindowsHooks.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
]==])

# Both stream readers hand the state over here; a refusal makes setState answer kResultFalse. After a
# refusal by the sized reader, setState tries the other from where the first stopped, at the end of
# the state, so it reads nothing and refuses too; bytes it did read would be checked again here.
vossmere_patch_client("load" [==[
    void loadStateData (const void* data, int size)
    {
       #if JUCE_VST3_CAN_REPLACE_VST2
        if (loadVST2CompatibleState ((const char*) data, size))
            return;
       #endif
        setStateInformation (data, size);
    }
]==] [==[
    bool loadStateData (const void* data, int size)
    {
       #if JUCE_VST3_CAN_REPLACE_VST2
        #error "the VST2-compatible states would pass unchecked"
       #endif
        if (! isComponentStateSafe (data, (size_t) size))
            return false;

        setStateInformation (data, size);
        return true;
    }
]==])

vossmere_patch_client("sized reader" [==[
            loadStateData (block.getData(), (int) block.getSize());
            return true;
]==] [==[
            return loadStateData (block.getData(), (int) block.getSize());
]==])

vossmere_patch_client("unsized reader" [==[
        loadStateData (allData.getData(), (int) dataSize);
        return true;
]==] [==[
        return loadStateData (allData.getData(), (int) dataSize);
]==])

set(vossmere_client_text "// Generated from ${VOSSMERE_JUCE_CLIENT} by cmake/JuceVst3Client.cmake.
#include \"${PROJECT_SOURCE_DIR}/engine/vst3/JuceClientEntry.h\"
#include \"${PROJECT_SOURCE_DIR}/engine/vst3/ComponentStateCheck.h\"

${vossmere_client_text}")

# Written only when it changes, so that a configure alone rebuilds nothing.
set(vossmere_written_text "")
if(EXISTS "${VOSSMERE_PATCHED_CLIENT}")
    file(READ "${VOSSMERE_PATCHED_CLIENT}" vossmere_written_text)
endif()
if(NOT vossmere_written_text STREQUAL vossmere_client_text)
    file(WRITE "${VOSSMERE_PATCHED_CLIENT}" "${vossmere_client_text}")
endif()
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VOSSMERE_JUCE_CLIENT}")

# Every target that links JUCE's client (the bundle, the component fuzzer) compiles the copy instead.
get_target_property(vossmere_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND vossmere_client_sources "${VOSSMERE_JUCE_CLIENT_ENTRY}" vossmere_entry_index)
if(vossmere_entry_index EQUAL -1)
    message(FATAL_ERROR "juce_audio_plugin_client_VST3 does not compile ${VOSSMERE_JUCE_CLIENT_ENTRY}")
endif()
list(REMOVE_AT vossmere_client_sources ${vossmere_entry_index})
list(INSERT vossmere_client_sources ${vossmere_entry_index} "${VOSSMERE_PATCHED_CLIENT}")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${vossmere_client_sources}")
