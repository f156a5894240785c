# Installing: the programs in bin/, their data folders and "Help.html" in
# share/corvane-t/, a desktop entry and the program's icon where desktops look
# for them. `cpack` (./scripts/package) makes a Debian package of it.
include(GNUInstallDirs)

set(CORVANE_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/corvane-t)
# The programs find their installed data relative to their own folder.
file(RELATIVE_PATH CORVANE_INSTALLED_DATA /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CORVANE_DATA_DESTINATION})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/designers/data_folders.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS CORVANE_INSTALLED_DATA="${CORVANE_INSTALLED_DATA}")

install(TARGETS corvane corvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET QrPortal)
  install(TARGETS QrPortal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CORVANE_DATA_DESTINATION})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/corvane-t.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# ---- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane-t)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "Corvane-T developers <corvane-t@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Designer for Twitter profile header pictures and avatars")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Corvane-T designs the Twitter header picture and avatar on a live mock-up of the profile page: "
       "layers, bokeh and polka-dot generators, text, filters, templates. corvane-cli renders templates "
       "headless, and QrPortal shows an online QR code generator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# Libraries the programs link are found by dpkg-shlibdeps; the web engine's
# helper program is not a library, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
