# The files that come with the plug-in, as its about panel tells users: the licence, its additional
# terms and the third-party notices, in every bundle's Contents/Resources; and the source archive.

set(VOSSMERE_RELEASE_FILES
    ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/NOTICE
    ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES)

# Copied after the link, before the bundle is installed; an edited file relinks the bundle.
set(resources "$<TARGET_FILE_DIR:Vossmere_VST3>/../Resources")
add_custom_command(TARGET Vossmere_VST3 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${resources}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VOSSMERE_RELEASE_FILES} "${resources}"
    VERBATIM)
set_property(TARGET Vossmere_VST3 APPEND PROPERTY LINK_DEPENDS ${VOSSMERE_RELEASE_FILES})

if(VOSSMERE_INSTALL_PLUGIN)
    juce_enable_copy_plugin_step(Vossmere)
endif()

# `cmake --build <build> --target VossmereSourceArchive` writes Vossmere-1.0.4-source.zip, the
# committed tree (HEAD) as it is, into the build folder.
find_package(Git QUIET)
if(GIT_FOUND)
    set(archive "${PROJECT_NAME}-${PROJECT_VERSION}-source")
    add_custom_target(VossmereSourceArchive
        COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" archive --format=zip --prefix=${archive}/
                -o "${CMAKE_BINARY_DIR}/${archive}.zip" HEAD
        COMMENT "Writing ${CMAKE_BINARY_DIR}/${archive}.zip"
        VERBATIM)
endif()
