# The few VST3 SDK sources that a test talking to the bundle through its exports needs: the interface
# ids and a memory stream. Included by each such test's folder, since source properties stay in the
# folder that sets them.
set(VST3_SDK ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
set(VOSSMERE_SDK_SOURCES
    ${VST3_SDK}/pluginterfaces/base/funknown.cpp
    ${VST3_SDK}/pluginterfaces/base/coreiids.cpp
    ${VST3_SDK}/public.sdk/source/vst/vstinitiids.cpp
    ${VST3_SDK}/public.sdk/source/common/memorystream.cpp)
set_source_files_properties(${VOSSMERE_SDK_SOURCES} PROPERTIES COMPILE_OPTIONS -w)
