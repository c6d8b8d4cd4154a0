# JUCE's VST3 client reads the section it appends to the component state trusting every length in it,
# so a crafted project could crash the host. The client is compiled from a copy patched here, at
# configure time, so that a state whose section fails engine/vst3/ComponentStateCheck.h is refused
# whole before the client reads any of it: the refusal needs the client's own control flow (its
# stream readers and setState's answer), which a proxy around the component would not hold, since a
# host that queries the component for another interface and back gets JUCE's object. The copy also
# reads the state from the host's stream in whatever pieces it comes, and setState answers whether
# the state was taken: the plug-in's chunk first, the client's section only with it. Each hunk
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

# Both stream readers hand the state over here; a refusal makes setState answer kResultFalse.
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
        return isComponentStateSafe (data, (size_t) size) && setStateInformation (data, size);
    }
]==])

# The client's section holds the bypass, which belongs with the plug-in's settings: it is applied only
# once the plug-in has taken its chunk, so that a refused state leaves both as they were and setState
# can say so.
vossmere_patch_client("split" [==[
    void setStateInformation (const void* data, int sizeAsInt)
    {
        bool unusedState = false;
        auto& flagToSet = juceVST3EditController != nullptr ? juceVST3EditController->inSetState : unusedState;
        const ScopedValueSetter<bool> scope (flagToSet, true);

        auto size = (uint64) sizeAsInt;

        // Check if this data was written with a newer JUCE version
        // and if it has the JUCE private data magic code at the end
        auto jucePrivDataIdentifierSize = std::strlen (kJucePrivateDataIdentifier);

        if ((size_t) size >= jucePrivDataIdentifierSize + sizeof (int64))
        {
            auto buffer = static_cast<const char*> (data);

            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)
            {
                // found a JUCE private data section
                uint64 privateDataSize;

                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }
        }

        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));
    }
]==] [==[
    bool setStateInformation (const void* data, int sizeAsInt)
    {
        bool unusedState = false;
        auto& flagToSet = juceVST3EditController != nullptr ? juceVST3EditController->inSetState : unusedState;
        const ScopedValueSetter<bool> scope (flagToSet, true);

        auto size = (uint64) sizeAsInt;
        const char* privateData = nullptr;
        uint64 privateDataSize = 0;

        // Check if this data was written with a newer JUCE version
        // and if it has the JUCE private data magic code at the end
        auto jucePrivDataIdentifierSize = std::strlen (kJucePrivateDataIdentifier);

        if ((size_t) size >= jucePrivDataIdentifierSize + sizeof (int64))
        {
            auto buffer = static_cast<const char*> (data);

            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)
            {
                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);
                privateData = buffer + size;
                size -= sizeof (uint64);
            }
        }

        if (size == 0 || ! restoreChunk (*pluginInstance, data, static_cast<int> (size)))
            return false;

        if (privateDataSize > 0)
            setJucePrivateStateInformation (privateData, static_cast<int> (privateDataSize));

        return true;
    }
]==])

# JUCE's sized reader read every piece of a stream to the start of its block and gave up on a read
# that answered other than kResultOk, dropping the bytes it had; its unsized reader then went on from
# where the stream stood, at its end. A host may hand the state over in pieces, and a file stream
# answers kResultFalse on the short read at its end. Here each read is appended after the bytes before
# it and whatever bytes a read reports are kept; when the sized reader gets nothing, the unsized one
# starts again from the beginning. The unsized reader stops at the sized one's bound instead of
# reading a stream that never ends.
vossmere_patch_client("stream readers" [==[
    bool readFromMemoryStream (IBStream* state)
    {
        FUnknownPtr<ISizeableStream> s (state);
        Steinberg::int64 size = 0;

        if (s != nullptr
             && s->getStreamSize (size) == kResultOk
             && size > 0
             && size < 1024 * 1024 * 100) // (some hosts seem to return junk for the size)
        {
            MemoryBlock block (static_cast<size_t> (size));

            // turns out that Cubase 9 might give you the incorrect stream size :-(
            Steinberg::int32 bytesRead = 1;
            int len;

            for (len = 0; bytesRead > 0 && len < static_cast<int> (block.getSize()); len += bytesRead)
                if (state->read (block.getData(), static_cast<int32> (block.getSize()), &bytesRead) != kResultOk)
                    break;

            if (len == 0)
                return false;

            block.setSize (static_cast<size_t> (len));

            // Adobe Audition CS6 hack to avoid trying to use corrupted streams:
            if (getHostType().isAdobeAudition())
                if (block.getSize() >= 5 && memcmp (block.getData(), "VC2!E", 5) == 0)
                    return false;

            loadStateData (block.getData(), (int) block.getSize());
            return true;
        }

        return false;
    }

    bool readFromUnknownStream (IBStream* state)
    {
        MemoryOutputStream allData;

        {
            const size_t bytesPerBlock = 4096;
            HeapBlock<char> buffer (bytesPerBlock);

            for (;;)
            {
                Steinberg::int32 bytesRead = 0;
                auto status = state->read (buffer, (Steinberg::int32) bytesPerBlock, &bytesRead);

                if (bytesRead <= 0 || (status != kResultTrue && ! getHostType().isWavelab()))
                    break;

                allData.write (buffer, static_cast<size_t> (bytesRead));
            }
        }

        const size_t dataSize = allData.getDataSize();

        if (dataSize <= 0 || dataSize >= 0x7fffffff)
            return false;

        loadStateData (allData.getData(), (int) dataSize);
        return true;
    }
]==] [==[
    static constexpr Steinberg::int64 maxStreamBytes = 1024 * 1024 * 100;

    // The bytes of a stream that reports its size (some hosts report junk, too large or too small);
    // false when it gives none.
    bool readFromMemoryStream (IBStream* state, MemoryBlock& block)
    {
        FUnknownPtr<ISizeableStream> s (state);
        Steinberg::int64 size = 0;

        if (s == nullptr || s->getStreamSize (size) != kResultOk || size <= 0 || size >= maxStreamBytes)
            return false;

        block.setSize (static_cast<size_t> (size));
        size_t len = 0;

        while (len < block.getSize())
        {
            Steinberg::int32 bytesRead = 0;
            state->read (addBytesToPointer (block.getData(), len), static_cast<int32> (block.getSize() - len), &bytesRead);

            if (bytesRead <= 0)
                break;

            len += jmin (static_cast<size_t> (bytesRead), block.getSize() - len);
        }

        block.setSize (len);
        return len > 0;
    }

    // The bytes of a stream read to its end; false when it gives none, or more than a sized stream
    // may hold.
    bool readFromUnknownStream (IBStream* state, MemoryBlock& block)
    {
        MemoryOutputStream allData (block, false);
        const size_t bytesPerBlock = 4096;
        HeapBlock<char> buffer (bytesPerBlock);

        for (;;)
        {
            Steinberg::int32 bytesRead = 0;
            auto status = state->read (buffer, (Steinberg::int32) bytesPerBlock, &bytesRead);

            if (bytesRead <= 0)
                break;

            allData.write (buffer, jmin (static_cast<size_t> (bytesRead), bytesPerBlock));

            if (allData.getDataSize() >= (size_t) maxStreamBytes)
                return false;

            if (status != kResultTrue && ! getHostType().isWavelab())
                break;
        }

        allData.flush();
        return allData.getDataSize() > 0;
    }
]==])

# setState reads the stream from its start with the sized reader, or else the unsized one, and
# answers whether the state was taken.
vossmere_patch_client("set state" [==[
        FUnknownPtr<IBStream> stateRefHolder (state); // just in case the caller hasn't properly ref-counted the stream object

        if (state->seek (0, IBStream::kIBSeekSet, nullptr) == kResultTrue)
        {
            if (! getHostType().isFruityLoops() && readFromMemoryStream (state))
                return kResultTrue;

            if (readFromUnknownStream (state))
                return kResultTrue;
        }

        return kResultFalse;
    }
]==] [==[
        FUnknownPtr<IBStream> stateRefHolder (state); // just in case the caller hasn't properly ref-counted the stream object
        MemoryBlock block;
        const auto seekToStart = [state] { return state->seek (0, IBStream::kIBSeekSet, nullptr) == kResultTrue; };

        if (! seekToStart()
            || ! ((! getHostType().isFruityLoops() && readFromMemoryStream (state, block))
                  || (seekToStart() && readFromUnknownStream (state, block))))
            return kResultFalse;

        // Adobe Audition CS6 hack to avoid trying to use corrupted streams:
        if (getHostType().isAdobeAudition())
            if (block.getSize() >= 5 && memcmp (block.getData(), "VC2!E", 5) == 0)
                return kResultFalse;

        return loadStateData (block.getData(), (int) block.getSize()) ? kResultTrue : kResultFalse;
    }
]==])

set(vossmere_client_text "// Generated from ${VOSSMERE_JUCE_CLIENT} by cmake/JuceVst3Client.cmake.
#include \"${PROJECT_SOURCE_DIR}/engine/vst3/JuceClientEntry.h\"
#include \"${PROJECT_SOURCE_DIR}/engine/vst3/ComponentStateCheck.h\"
#include \"${PROJECT_SOURCE_DIR}/engine/vst3/ChunkRestore.h\"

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
