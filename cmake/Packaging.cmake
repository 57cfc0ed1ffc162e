# Installation as a desktop application, and a Debian package made by CPack
# whose dependencies dpkg-shlibdeps computes from the binaries.
include(GNUInstallDirs)

set(VELMORA_APP_ID org.orvane.Velmora)
set(VELMORA_MAN_PAGE "${CMAKE_BINARY_DIR}/velmora-cli.1")

add_custom_command(OUTPUT "${VELMORA_MAN_PAGE}"
    COMMAND "${CMAKE_COMMAND}" -DCLI=$<TARGET_FILE:velmora-cli> -DVERSION=${PROJECT_VERSION}
            -DOUTPUT=${VELMORA_MAN_PAGE} -P "${PROJECT_SOURCE_DIR}/cmake/HelpToManPage.cmake"
    DEPENDS velmora-cli "${PROJECT_SOURCE_DIR}/cmake/HelpToManPage.cmake"
    COMMENT "Writing the manual page of velmora-cli from its --help")
add_custom_target(velmora-cli-manual ALL DEPENDS "${VELMORA_MAN_PAGE}")

install(TARGETS velmora velmora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/${VELMORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/velmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VELMORA_APP_ID}.svg)
install(FILES packaging/${VELMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES "${VELMORA_MAN_PAGE}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Where LV2 and VST3 hosts look under a prefix, whatever the distribution's
# library folder is called.
if(VELMORA_PLUGIN)
    set(VELMORA_PLUGIN_ARTEFACTS "${CMAKE_BINARY_DIR}/src/velmora_plugin_artefacts/$<CONFIG>")
    install(DIRECTORY "${VELMORA_PLUGIN_ARTEFACTS}/LV2/Velmora II.lv2" DESTINATION lib/lv2)
    install(DIRECTORY "${VELMORA_PLUGIN_ARTEFACTS}/VST3/Velmora II.vst3" DESTINATION lib/vst3)
endif()
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora RENAME copyright)

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Velmora II developers <velmora@orvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio mastering application")
set(CPACK_PACKAGE_DESCRIPTION "Velmora II masters one track at a time: eight macro knobs, a linear-phase
multiband network with band compressors, mono bass, limiters and an output
ceiling, a realtime preview with spectrum and EBU R128 loudness meter, and
WAV or AIFF export with dither. Includes the command-line tool velmora-cli.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
